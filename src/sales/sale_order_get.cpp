#include "db/connection.h"
#include "sales/sale_order_record.h"
#include "sales/sales_commands.h"
#include "sales/sales_messages.h"

// One past sale with its payment and lines; reads only, in autocommit mode.
Result<SaleOrder> sale_order_get(Database const& db, OrderIdArg const& order_id)
{
    if (order_id.value < 1)
        return validation(sales_messages::order_id_invalid);
    Connection conn = TRY(open_connection(db.database_path));
    return read_sale_order(conn, order_id.value);
}
