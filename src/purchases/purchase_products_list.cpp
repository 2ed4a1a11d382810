#include "db/connection.h"
#include "db/nocase_order.h"
#include "products/product_covers.h"
#include "purchases/purchase_commands.h"

#include <string>

namespace {

Result<void> read_purchase_product_columns(Statement const& row, PurchaseProduct& product)
{
    product.id = TRY(row.integer(0));
    product.name = TRY(row.text(1));
    product.code = TRY(row.text(2));
    product.barcode = TRY(row.text(3));
    product.latest_cost = TRY(row.integer(4));
    product.stock = TRY(row.integer(5));
    product.unit = TRY(row.text(6));
    product.status = TRY(row.text(7));
    product.emoji = TRY(row.text(8));
    return {};
}

}

// Every product, stopped ones too (goods may still arrive for them), in the
// order "CASE status WHEN 'active' THEN 0 ELSE 1 END, name COLLATE NOCASE,
// id": active first, then by name with ASCII letters folded, then by id.
// The rows are sorted here rather than by SQLite's sorter, several times
// slower at 50,000 products.
Result<std::vector<PurchaseProduct>> purchase_products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.latest_cost, p.stock, p.unit_name, p.status, p.emoji "
        "FROM products p ORDER BY p.id"));
    std::vector<PurchaseProduct> products;
    products.reserve(size_t(TRY(query_integer(conn.get(), "SELECT count(*) FROM products"))));
    while (TRY(query.step()))
        TRY(read_purchase_product_columns(query, products.emplace_back()));
    TRY(attach_cover_ids(conn.get(), products));
    return sorted_by_nocase_name(std::move(products), [](PurchaseProduct const& product) { return product.status == "active" ? 0 : 1; });
}
