#include "db/connection.h"
#include "db/rows.h"
#include "sales/sales_commands.h"

#include <algorithm>

namespace {

Result<SaleProduct> sale_product_from_row(Statement const& row)
{
    SaleProduct product;
    product.id = TRY(row.integer(0));
    product.name = TRY(row.text(1));
    product.code = TRY(row.text(2));
    product.barcode = TRY(row.text(3));
    product.sale_price = TRY(row.integer(4));
    product.stock = TRY(row.integer(5));
    product.unit = TRY(row.text(6));
    product.emoji = TRY(row.text(7));
    product.cover_image_id = TRY(row.optional_integer(8));
    return product;
}

unsigned char fold_ascii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// SQLite's NOCASE collation: bytes compared with the 26 ASCII letters
// folded, up to the shorter length (a NUL byte ends the comparison), then
// the shorter text first.
int compare_nocase(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = fold_ascii(static_cast<unsigned char>(a[i]));
        unsigned char y = fold_ascii(static_cast<unsigned char>(b[i]));
        if (x != y || x == 0)
            return x - y;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

}

// Every active product, stock 0 included, for the Sales page's search, by
// name (NOCASE, then id). The cover is the picture marked so, else the one of
// the lowest position, ties by the lowest id; each of the two reads has an
// index of its own. The order is made here rather than by SQLite's sorter,
// which costs several times more for a catalogue of tens of thousands.
Result<std::vector<SaleProduct>> sales_products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.sale_price, p.stock, p.unit_name, p.emoji, "
        "COALESCE((SELECT pi.id FROM product_images pi WHERE pi.product_id = p.id AND pi.is_cover = 1), "
        "(SELECT pi.id FROM product_images pi WHERE pi.product_id = p.id ORDER BY pi.position, pi.id LIMIT 1)) "
        "FROM products p WHERE p.status = 'active'"));
    std::vector<SaleProduct> products = TRY(query_rows(query, sale_product_from_row));
    std::sort(products.begin(), products.end(), [](SaleProduct const& a, SaleProduct const& b) {
        int by_name = compare_nocase(a.name, b.name);
        return by_name != 0 ? by_name < 0 : a.id < b.id;
    });
    return products;
}
