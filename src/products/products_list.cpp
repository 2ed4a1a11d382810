#include "db/connection.h"
#include "products/catalogue_commands.h"
#include "products/product_record.h"

// The whole catalogue, newest first; the page pages it locally.
Result<std::vector<Product>> products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    return read_all_products(conn.get());
}
