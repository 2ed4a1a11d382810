#include "sales/sale_order_record.h"

#include "db/connection.h"
#include "db/rows.h"
#include "sales/sales_messages.h"

#include <cstdio>

std::string sale_order_code(int64_t order_id)
{
    char text[32];
    std::snprintf(text, sizeof text, "DH-%06lld", static_cast<long long>(order_id));
    return text;
}

namespace {

Result<SaleOrderItem> sale_order_item_from_row(Statement const& row)
{
    SaleOrderItem item;
    item.id = TRY(row.integer(0));
    item.product_id = TRY(row.integer(1));
    item.product_name = TRY(row.text(2));
    item.product_code = TRY(row.text(3));
    item.unit = TRY(row.text(4));
    item.quantity = TRY(row.integer(5));
    item.unit_price = TRY(row.integer(6));
    item.line_total = TRY(row.integer(7));
    item.returned_quantity = TRY(row.integer(8));
    return item;
}

}

Result<SaleOrder> read_sale_order(Connection const& conn, int64_t order_id)
{
    SaleOrder order;
    {
        // An order without its payment row counts as missing.
        Statement header = TRY(Statement::prepare(conn,
            "SELECT so.id, so.code, so.customer_name, so.customer_phone, so.note, so.total, so.payment_method, "
            "sp.cash_received, sp.change_due, so.status, so.created_at "
            "FROM sales_orders so INNER JOIN sales_payments sp ON sp.sale_order_id = so.id WHERE so.id = ?1"));
        TRY(header.bind(1, order_id));
        if (!TRY(header.step()))
            return not_found(sales_messages::order_not_found);
        order.id = TRY(header.integer(0));
        order.code = TRY(header.text(1));
        order.customer_name = TRY(header.text(2));
        order.customer_phone = TRY(header.text(3));
        order.note = TRY(header.text(4));
        order.total = TRY(header.integer(5));
        order.payment_method = TRY(header.text(6));
        order.cash_received = TRY(header.integer(7));
        order.change_due = TRY(header.integer(8));
        order.status = TRY(header.text(9));
        order.created_at = TRY(header.text(10));
    }
    Statement lines = TRY(Statement::prepare(conn,
        "SELECT id, product_id, product_name, product_code, unit_name, quantity, unit_price, line_total, returned_quantity "
        "FROM sales_order_items WHERE sale_order_id = ?1 ORDER BY id"));
    TRY(lines.bind(1, order_id));
    order.items = TRY(query_rows(lines, sale_order_item_from_row));
    return order;
}
