#include "db/connection.h"
#include "products/product_list_rows.h"
#include "purchases/purchase_commands.h"

// Every product, stopped ones too (goods may still arrive for them), in the
// order "CASE status WHEN 'active' THEN 0 ELSE 1 END, name COLLATE NOCASE,
// id": active first, then by name with ASCII letters folded, then by id.
// The rows are sorted here rather than by SQLite's sorter, several times
// slower at 50,000 products.
Result<JsonList<PurchaseProduct>> purchase_products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.latest_cost, p.stock, p.unit_name, p.status, p.emoji "
        "FROM products p ORDER BY p.id"));
    ProductListRows rows(size_t(TRY(query_integer(conn.get(), "SELECT count(*) FROM products"))));
    RowReader column(query);
    JsonBuffer& out = rows.objects();
    while (TRY(query.step())) {
        int64_t const id = column.integer(0);
        std::string_view const name = column.text(1);
        std::string_view const code = column.text(2);
        std::string_view const barcode = column.text(3);
        int64_t const latest_cost = column.integer(4);
        int64_t const stock = column.integer(5);
        std::string_view const unit = column.text(6);
        std::string_view const status = column.text(7);
        std::string_view const emoji = column.text(8);
        TRY(column.end_row());
        rows.begin_row(status == "active" ? 0 : 1, name, id);
        out.put("{\"id\":");
        out.put_integer(id);
        out.put(",\"name\":");
        out.put_text(name);
        out.put(",\"code\":");
        out.put_text(code);
        out.put(",\"barcode\":");
        out.put_text(barcode);
        out.put(",\"latestCost\":");
        out.put_integer(latest_cost);
        out.put(",\"stock\":");
        out.put_integer(stock);
        out.put(",\"unit\":");
        out.put_text(unit);
        out.put(",\"status\":");
        out.put_text(status);
        out.put(",\"emoji\":");
        out.put_text(emoji);
        out.put(",\"coverImageId\":");
        rows.end_row();
    }
    TRY(rows.attach_covers(conn));
    return JsonList<PurchaseProduct>{rows.sorted_list()};
}
