// Everything the Today page shows, in one call. Reads only: separate
// statements on one connection, each seeing what was committed when it ran.
#include "today/today_commands.h"

#include "contract/record_rows.h"
#include "db/rows.h"
#include "today/backup_files.h"
#include "today/today_selects.h"

namespace {

// A failure of a single-row read becomes Internal with the database text.
template<typename T>
Result<T> as_internal(Result<T> outcome)
{
    if (outcome.is_error())
        return internal(outcome.error().message);
    return outcome;
}

struct DayFigures {
    int64_t revenue = 0;
    int64_t cash = 0;
    int64_t transfer = 0;
    int64_t debt = 0;
    int64_t count = 0;
};

// The per-day conditions compare the first ten characters of a time stamp
// with the day; the bounds on the whole text that follow from it let the
// index on created_at find the day's rows instead of reading every row.

// An order counts on the day it was sold, less all of its returns whatever
// day they were made, and never below 0.
Result<DayFigures> query_day_figures(Connection const& conn, std::string_view today)
{
    Statement query = TRY(Statement::prepare(conn.get(),
        "WITH returned AS (\n"
        "                    SELECT sale_order_id, SUM(total_amount) AS total\n"
        "                    FROM sales_returns GROUP BY sale_order_id\n"
        "                 )\n"
        "                 SELECT\n"
        "                    COALESCE(SUM(MAX(so.total - COALESCE(r.total, 0), 0)), 0),\n"
        "                    COALESCE(SUM(CASE WHEN so.payment_method = 'cash'\n"
        "                        THEN MAX(so.total - COALESCE(r.total, 0), 0) ELSE 0 END), 0),\n"
        "                    COALESCE(SUM(CASE WHEN so.payment_method = 'transfer'\n"
        "                        THEN MAX(so.total - COALESCE(r.total, 0), 0) ELSE 0 END), 0),\n"
        "                    COALESCE(SUM(CASE WHEN so.payment_method = 'debt'\n"
        "                        THEN MAX(so.total - COALESCE(r.total, 0), 0) ELSE 0 END), 0),\n"
        "                    COUNT(*)\n"
        "                 FROM sales_orders so\n"
        "                 LEFT JOIN returned r ON r.sale_order_id = so.id\n"
        "                 WHERE substr(so.created_at, 1, 10) = ?1\n"
        "                   AND so.created_at >= ?1 AND so.created_at < ?1 || char(1114111)"));
    TRY(query.bind(1, today));
    if (!TRY(query.step()))
        return internal("Query returned no rows");
    DayFigures figures;
    figures.revenue = TRY(query.integer(0));
    figures.cash = TRY(query.integer(1));
    figures.transfer = TRY(query.integer(2));
    figures.debt = TRY(query.integer(3));
    figures.count = TRY(query.integer(4));
    return figures;
}

Result<int64_t> query_expense_total(Connection const& conn, std::string_view today)
{
    Statement query = TRY(Statement::prepare(conn.get(), "SELECT COALESCE(SUM(amount), 0) FROM expenses\n"
                                                   "             WHERE substr(created_at, 1, 10) = ?1\n"
                                                   "               AND created_at >= ?1 AND created_at < ?1 || char(1114111)"));
    TRY(query.bind(1, today));
    if (!TRY(query.step()))
        return internal("Query returned no rows");
    return query.integer(0);
}

Result<std::vector<RecentOrder>> list_today_orders(Connection const& conn, std::string_view today)
{
    Statement query = TRY(Statement::prepare(conn.get(), today_selects::recent_orders));
    TRY(query.bind(1, today));
    return query_rows(query, record_from_row<RecentOrder>);
}

Result<std::vector<StockAlertProduct>> list_stock_alerts(Connection const& conn, bool out_of_stock)
{
    Statement query = TRY(Statement::prepare(conn.get(), out_of_stock ? today_selects::out_of_stock : today_selects::low_stock));
    return query_rows(query, record_from_row<StockAlertProduct>);
}

// The newest history row of any status and operation; none for an empty table.
Result<std::optional<BackupRecord>> query_latest_backup(Connection const& conn)
{
    Statement query = TRY(Statement::prepare(conn.get(), today_selects::latest_backup));
    if (!TRY(query.step()))
        return std::optional<BackupRecord>();
    return std::optional<BackupRecord>(TRY(record_from_row<BackupRecord>(query)));
}

Result<TodayDashboard> gather(Connection const& conn)
{
    TodayDashboard dashboard;
    dashboard.today = TRY(query_text(conn, "SELECT strftime('%Y-%m-%d', 'now', 'localtime')"));
    DayFigures figures = TRY(query_day_figures(conn, dashboard.today));
    dashboard.revenue = figures.revenue;
    dashboard.cash_received = figures.cash;
    dashboard.transfer_received = figures.transfer;
    dashboard.debt_sales = figures.debt;
    dashboard.order_count = figures.count;
    dashboard.customer_debt_total = TRY(query_integer(conn, "SELECT COALESCE(SUM(balance), 0) FROM debtors"));
    dashboard.expense_total = TRY(query_expense_total(conn, dashboard.today));
    dashboard.recent_orders = TRY(list_today_orders(conn, dashboard.today));
    return dashboard;
}

}

Result<TodayDashboard> today_dashboard(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    TodayDashboard dashboard = TRY(as_internal(gather(conn)));
    dashboard.expenses = TRY(list_today_expenses(conn, dashboard.today));
    dashboard.low_stock_products = TRY(as_internal(list_stock_alerts(conn, false)));
    dashboard.out_of_stock_products = TRY(as_internal(list_stock_alerts(conn, true)));
    dashboard.latest_backup = TRY(as_internal(query_latest_backup(conn)));
    return dashboard;
}
