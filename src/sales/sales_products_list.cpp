#include "db/connection.h"
#include "db/nocase_order.h"
#include "products/product_covers.h"
#include "sales/sales_commands.h"

namespace {

Result<void> read_sale_product_columns(Statement const& row, SaleProduct& product)
{
    product.id = TRY(row.integer(0));
    product.name = TRY(row.text(1));
    product.code = TRY(row.text(2));
    product.barcode = TRY(row.text(3));
    product.sale_price = TRY(row.integer(4));
    product.stock = TRY(row.integer(5));
    product.unit = TRY(row.text(6));
    product.emoji = TRY(row.text(7));
    return {};
}

}

// Every active product, stock 0 included, for the Sales page's search, by
// name (NOCASE, then id), each with its cover picture or none. The order is
// made here rather than by SQLite's sorter, which costs several times more
// for a catalogue of tens of thousands; the rows are read in id order (the
// table's own, no sort) so that the covers merge in one pass.
Result<std::vector<SaleProduct>> sales_products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.sale_price, p.stock, p.unit_name, p.emoji "
        "FROM products p WHERE p.status = 'active' ORDER BY p.id"));
    std::vector<SaleProduct> products;
    products.reserve(size_t(TRY(query_integer(conn.get(), "SELECT count(*) FROM products"))));
    while (TRY(query.step()))
        TRY(read_sale_product_columns(query, products.emplace_back()));
    TRY(attach_cover_ids(conn.get(), products));
    return sorted_by_nocase_name(std::move(products), [](SaleProduct const&) { return 0; });
}
