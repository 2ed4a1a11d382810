#include "db/connection.h"
#include "db/rows.h"
#include "lib/text.h"
#include "sales/sale_checks.h"
#include "sales/sales_commands.h"
#include "sales/sales_messages.h"

namespace {

Result<SaleOrderSummary> sale_order_summary_from_row(Statement const& row)
{
    SaleOrderSummary summary;
    summary.id = TRY(row.integer(0));
    summary.code = TRY(row.text(1));
    summary.customer_name = TRY(row.text(2));
    summary.total = TRY(row.integer(3));
    summary.payment_method = TRY(row.text(4));
    summary.status = TRY(row.text(5));
    summary.created_at = TRY(row.text(6));
    summary.item_count = TRY(row.integer(7));
    return summary;
}

}

// The newest history_rows_max (500) sales of a range of local dates, optionally narrowed by a
// plain substring of the code or the customer's name (lower() folds ASCII
// letters only, so letters with diacritics match in their own case).
Result<std::vector<SaleOrderSummary>> sales_history_list(Database const& db, SaleHistoryFilter const& filter)
{
    std::string from = TRY(check_lookup_date(filter.from_date));
    std::string to = TRY(check_lookup_date(filter.to_date));
    if (from > to)
        return validation(sales_messages::date_range_reversed);
    std::string keyword = clean_text(filter.keyword, limits::history_keyword_chars);

    Connection conn = TRY(open_connection(db.database_path));
    // The rows of "orders inner join their lines, grouped by order, counting
    // the lines", written so that the created_at index walks the range newest
    // first and stops after history_rows_max orders: the two created_at bounds say what the
    // substr test says (stamps are ASCII text made by SQL, their first ten
    // bytes the date), the EXISTS keeps an order without lines out as the
    // join does, and the lines are counted for the listed orders only.
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT so.id, so.code, so.customer_name, so.total, so.payment_method, so.status, so.created_at, "
        "(SELECT COUNT(*) FROM sales_order_items soi WHERE soi.sale_order_id = so.id) "
        "FROM sales_orders so "
        "WHERE substr(so.created_at, 1, 10) BETWEEN ?1 AND ?2 "
        "AND so.created_at >= ?1 AND so.created_at < ?2 || char(1114111) "
        "AND (?3 = '' OR instr(lower(so.code), lower(?3)) > 0 OR instr(lower(so.customer_name), lower(?3)) > 0) "
        "AND EXISTS (SELECT 1 FROM sales_order_items soi WHERE soi.sale_order_id = so.id) "
        "ORDER BY so.created_at DESC, so.id DESC LIMIT ?4"));
    TRY(query.bind_all(from, to, keyword, static_cast<int64_t>(limits::history_rows_max)));
    return query_rows(query, sale_order_summary_from_row);
}
