#include "db/connection.h"
#include "db/rows.h"
#include "sales/sales_commands.h"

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

}

// Every active product, stock 0 included, for the Sales page's search. The
// cover is the picture marked so, else the first by position, then by id.
Result<std::vector<SaleProduct>> sales_products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.sale_price, p.stock, p.unit_name, p.emoji, "
        "(SELECT pi.id FROM product_images pi WHERE pi.product_id = p.id ORDER BY pi.is_cover DESC, pi.position, pi.id LIMIT 1) "
        "FROM products p WHERE p.status = 'active' ORDER BY p.name COLLATE NOCASE, p.id"));
    return query_rows(query, sale_product_from_row);
}
