/*
 * Writes orders, lines and returns with plain INSERT statements and lets SQLite work out the
 * dates. A return is tied to its order by the id that add_order answers.
 */
#include "support/sales_rows.h"

#include "support/db_helpers.h"

int64_t add_order(Database const& db, std::string const& payment_method, std::vector<TestLine> const& lines,
                  std::string const& created_at)
{
    // Returned quantities are not taken off: lines of 2 at 1000 and 3 at 500 total 3500 whatever
    // came back.
    int64_t total = 0;
    for (TestLine const& line : lines)
        total += line.quantity * line.unit_price;
    // Serves only to give the order a distinct code, 'T-1' in an empty table; the id is read back
    // after the insert.
    int64_t next = query_int(db, "SELECT COALESCE(MAX(id), 0) + 1 FROM sales_orders");
    exec_sql(db, "INSERT INTO sales_orders(code, subtotal, total, payment_method, created_at) VALUES ('T-" + std::to_string(next) + "', "
                     + std::to_string(total) + ", " + std::to_string(total) + ", '" + payment_method + "', " + created_at + ")");
    int64_t id = query_int(db, "SELECT MAX(id) FROM sales_orders");
    // Each line copies its name, code and unit from the product with the lowest id. With no
    // products the SELECT yields no row, so no line is written.
    for (TestLine const& line : lines)
        exec_sql(db, "INSERT INTO sales_order_items(sale_order_id, product_id, product_name, product_code, unit_name, quantity, unit_price, "
                     "line_total, returned_quantity, unit_cost) SELECT "
                         + std::to_string(id) + ", id, name, code, unit_name, " + std::to_string(line.quantity) + ", "
                         + std::to_string(line.unit_price) + ", " + std::to_string(line.quantity * line.unit_price) + ", "
                         + std::to_string(line.returned) + ", " + std::to_string(line.unit_cost) + " FROM products ORDER BY id LIMIT 1");
    return id;
}

void add_return(Database const& db, int64_t order_id, int64_t amount)
{
    exec_sql(db, "INSERT INTO sales_returns(sale_order_id, total_amount, note) VALUES (" + std::to_string(order_id) + ", "
                     + std::to_string(amount) + ", 'trả')");
}

// A negative count goes back: -1 gives yesterday. The shift to local time comes first, so the day
// is counted from the local date.
std::string local_day(Database const& db, int days)
{
    return query_text(db.database_path, "SELECT date('now', 'localtime', '" + std::to_string(days) + " days')");
}
