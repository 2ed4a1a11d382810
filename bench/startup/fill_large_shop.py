# Fills a data folder's database (made by the driver first) with a large
# shop: PRODUCTS products and MOVEMENTS stock movements, about 200 MB.
#   python3 fill_large_shop.py DATABASE [PRODUCTS] [MOVEMENTS]
import sqlite3, sys

path = sys.argv[1]
products = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
movements = int(sys.argv[3]) if len(sys.argv) > 3 else 1_200_000
conn = sqlite3.connect(path)
conn.execute("PRAGMA journal_mode = WAL")
conn.execute("PRAGMA synchronous = OFF")
unit = conn.execute("SELECT name FROM units ORDER BY name LIMIT 1").fetchone()[0]
first = conn.execute("SELECT COALESCE(MAX(id), 0) FROM products").fetchone()[0] + 1
with conn:
    conn.executemany(
        "INSERT INTO products(id, name, code, barcode, sale_price, latest_cost, stock, unit_name) VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
        ((i, f"Sản phẩm thử số {i} loại hàng tạp hóa", f"LS{i:08d}", f"89{i:011d}", 10_000 + i, 8_000, unit)
         for i in range(first, first + products)))
    per = movements // products
    def rows():
        for i in range(first, first + products):
            stock = 0
            for k in range(per):
                delta = 5 if k % 3 != 2 else -2
                yield (i, "adjustment", stock, stock + delta, delta,
                       f"Điều chỉnh kiểm kho định kỳ lần {k} cho sản phẩm số {i}, ghi chú thêm để dòng dài như thật")
                stock += delta
    conn.executemany(
        "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) VALUES (?, ?, ?, ?, ?, ?)",
        rows())
    conn.execute("""UPDATE products SET stock = (SELECT COALESCE(SUM(quantity_delta), 0) FROM inventory_movements m
                    WHERE m.product_id = products.id) WHERE id >= ?""", (first,))
conn.execute("PRAGMA wal_checkpoint(TRUNCATE)")
conn.close()
