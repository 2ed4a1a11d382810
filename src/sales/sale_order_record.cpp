/*
 * Formats an order's code and assembles a SaleOrder with two reads on the caller's connection: the
 * order joined with its payment, then its lines.
 */
#include "sales/sale_order_record.h"

#include "contract/record_rows.h"
#include "db/connection.h"
#include "db/rows.h"
#include "sales/sales_messages.h"
#include "sales/sales_selects.h"

#include <cstdio>

std::string sale_order_code(int64_t order_id)
{
    // Enough for any int64_t: the prefix, a sign, 19 digits and the terminator take 24 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "DH-%06lld", static_cast<long long>(order_id));
    return text;
}

Result<SaleOrder> read_sale_order(Connection const& conn, int64_t order_id)
{
    auto order = TRY(record_by_id<SaleOrder>(conn.get(), sales_selects::order, order_id));
    if (!order)
        return not_found(sales_messages::order_not_found);
    order->items = TRY(records_by_id<SaleOrderItem>(conn.get(), sales_selects::order_items, order_id));
    return std::move(*order);
}
