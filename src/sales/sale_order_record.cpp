#include "sales/sale_order_record.h"

#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "sales/sales_messages.h"
#include "sales/sales_selects.h"

#include <cstdio>

std::string sale_order_code(int64_t order_id)
{
    char text[32];
    std::snprintf(text, sizeof text, "DH-%06lld", static_cast<long long>(order_id));
    return text;
}

Result<SaleOrder> read_sale_order(Connection const& conn, int64_t order_id)
{
    SaleOrder order;
    {
        Statement header = TRY(Statement::prepare(conn.get(), sales_selects::order));
        TRY(header.bind(1, order_id));
        if (!TRY(header.step()))
            return not_found(sales_messages::order_not_found);
        order = TRY(record_from_row<SaleOrder>(header));
    }
    Statement lines = TRY(Statement::prepare(conn.get(), sales_selects::order_items));
    TRY(lines.bind(1, order_id));
    order.items = TRY(query_rows(lines, record_from_row<SaleOrderItem>));
    return order;
}
