#include "db/connection.h"
#include "db/rows.h"
#include "purchases/purchase_commands.h"

namespace {

Result<PurchaseProduct> next_purchase_product_row(Statement const& row)
{
    PurchaseProduct product;
    product.id = TRY(row.integer(0));
    product.name = TRY(row.text(1));
    product.code = TRY(row.text(2));
    product.barcode = TRY(row.text(3));
    product.latest_cost = TRY(row.integer(4));
    product.stock = TRY(row.integer(5));
    product.unit = TRY(row.text(6));
    product.status = TRY(row.text(7));
    product.emoji = TRY(row.text(8));
    product.cover_image_id = TRY(row.optional_integer(9));
    return product;
}

}

// Every product, stopped ones too (goods may still arrive for them): active
// first, then by name (ASCII letters folded), then by id.
Result<std::vector<PurchaseProduct>> purchase_products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.latest_cost, p.stock, p.unit_name, p.status, p.emoji, "
        "(SELECT pi.id FROM product_images pi WHERE pi.product_id = p.id ORDER BY pi.is_cover DESC, pi.position, pi.id LIMIT 1) "
        "FROM products p "
        "ORDER BY CASE p.status WHEN 'active' THEN 0 ELSE 1 END, p.name COLLATE NOCASE, p.id"));
    return query_rows(query, next_purchase_product_row);
}
