// The sales of a date range, from one common table expression over the
// order lines, so that the totals and the daily rows always agree.
//
// Sums are taken with sat_sum and sat_mul: a line may legally cost 10^9 x
// 10^12, past the 64-bit range, and SQLite would then turn the cost into a
// REAL and fail the whole report. Every sum stops at the 64-bit limit
// instead, so the report always answers; a saturated figure is far beyond
// any real shop's money and is shown as the limit.
#include "today/today_commands.h"
#include "today/today_messages.h"

#include "db/rows.h"
#include "db/saturating_sum.h"

#include <string>

namespace limits {
// Ten years and a few days: a longer range would build millions of days.
inline constexpr int64_t report_range_days_max = 3660;
}

namespace {

constexpr int month_length(int year, int month)
{
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

int digits(std::string_view text, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Days since 1970-01-01 of a valid date (the proleptic Gregorian count).
int64_t day_number(std::string_view date)
{
    int64_t y = digits(date, 0, 4);
    int64_t const m = digits(date, 5, 2);
    int64_t const d = digits(date, 8, 2);
    y -= m <= 2;
    int64_t const era = y / 400;
    int64_t const year_of_era = y - era * 400;
    int64_t const day_of_year = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

constexpr char const* common_part = R"sql(
WITH RECURSIVE order_values AS (
    SELECT
        so.id,
        substr(so.created_at, 1, 10) AS sale_date,
        so.payment_method,
        sat_sum(sat_mul(soi.quantity - soi.returned_quantity, soi.unit_price)) AS revenue,
        sat_sum(sat_mul(soi.quantity - soi.returned_quantity, soi.unit_cost)) AS cost,
        SUM(CASE
            WHEN soi.quantity > soi.returned_quantity AND soi.unit_cost <= 0 THEN 1
            ELSE 0
        END) AS missing_cost
    FROM sales_orders so
    JOIN sales_order_items soi ON soi.sale_order_id = so.id
    WHERE substr(so.created_at, 1, 10) BETWEEN ?1 AND ?2
    GROUP BY so.id
    HAVING sat_sum(sat_mul(soi.quantity - soi.returned_quantity, soi.unit_price)) > 0
)
)sql";

constexpr char const* summary_select = R"sql(
             SELECT
                COALESCE(sat_sum(revenue), 0),
                COUNT(*),
                COALESCE(sat_sum(CASE WHEN payment_method = 'cash' THEN revenue ELSE 0 END), 0),
                COALESCE(sat_sum(CASE WHEN payment_method = 'transfer' THEN revenue ELSE 0 END), 0),
                COALESCE(sat_sum(CASE WHEN payment_method = 'debt' THEN revenue ELSE 0 END), 0),
                COALESCE(sat_sum(revenue - cost), 0),
                COALESCE(SUM(missing_cost), 0),
                strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')
             FROM order_values)sql";

constexpr char const* daily_part = R"sql(,
         calendar(day) AS (
            SELECT ?1
            UNION ALL
            SELECT date(day, '+1 day') FROM calendar WHERE day < ?2
         )
         SELECT
            calendar.day,
            COALESCE(sat_sum(order_values.revenue), 0),
            COUNT(order_values.id),
            COALESCE(sat_sum(CASE WHEN payment_method = 'cash' THEN revenue ELSE 0 END), 0),
            COALESCE(sat_sum(CASE WHEN payment_method = 'transfer' THEN revenue ELSE 0 END), 0),
            COALESCE(sat_sum(CASE WHEN payment_method = 'debt' THEN revenue ELSE 0 END), 0),
            COALESCE(sat_sum(revenue - cost), 0),
            COALESCE(SUM(missing_cost), 0)
         FROM calendar
         LEFT JOIN order_values ON order_values.sale_date = calendar.day
         GROUP BY calendar.day
         ORDER BY calendar.day)sql";

Result<void> bind_range(Statement& query, ReportFilter const& filter)
{
    TRY(query.bind(1, std::string_view(filter.from_date)));
    TRY(query.bind(2, std::string_view(filter.to_date)));
    return {};
}

// Columns 6 and 7 first, then 0 to 5.
Result<ReportDay> report_day_from_row(Statement const& row)
{
    int64_t profit = TRY(row.integer(6));
    int64_t lines_without_cost = TRY(row.integer(7));
    ReportDay day;
    day.date = TRY(row.text(0));
    day.revenue = TRY(row.integer(1));
    day.order_count = TRY(row.integer(2));
    day.cash_received = TRY(row.integer(3));
    day.transfer_received = TRY(row.integer(4));
    day.debt_sales = TRY(row.integer(5));
    day.cost_complete = lines_without_cost == 0;
    if (day.cost_complete)
        day.estimated_profit = profit;
    return day;
}

Result<ReportSummary> compute(Connection const& conn, ReportFilter const& filter)
{
    TRY(register_saturating_sum(conn));
    ReportSummary summary;
    summary.from_date = filter.from_date;
    summary.to_date = filter.to_date;
    {
        Statement query = TRY(Statement::prepare(conn.get(), std::string(common_part) + summary_select));
        TRY(bind_range(query, filter));
        if (!TRY(query.step()))
            return internal("Query returned no rows");
        summary.revenue = TRY(query.integer(0));
        summary.order_count = TRY(query.integer(1));
        summary.cash_received = TRY(query.integer(2));
        summary.transfer_received = TRY(query.integer(3));
        summary.debt_sales = TRY(query.integer(4));
        int64_t profit = TRY(query.integer(5));
        int64_t lines_without_cost = TRY(query.integer(6));
        summary.updated_at = TRY(query.text(7));
        int64_t collected = 0;
        if (__builtin_add_overflow(summary.cash_received, summary.transfer_received, &collected))
            collected = INT64_MAX;
        summary.collected_total = collected;
        summary.cost_complete = lines_without_cost == 0;
        if (summary.cost_complete)
            summary.estimated_profit = profit;
    }
    Statement daily = TRY(Statement::prepare(conn.get(), std::string(common_part) + daily_part));
    TRY(bind_range(daily, filter));
    summary.days = TRY(query_rows(daily, report_day_from_row));
    return summary;
}

}

bool is_valid_date(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    int year = digits(text, 0, 4);
    int month = digits(text, 5, 2);
    int day = digits(text, 8, 2);
    return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= month_length(year, month);
}

Result<ReportSummary> report_summary(Database const& db, ReportFilter const& filter)
{
    if (!is_valid_date(filter.from_date) || !is_valid_date(filter.to_date))
        return validation(messages::report_dates_invalid);
    if (filter.from_date > filter.to_date)
        return validation(messages::report_dates_reversed);
    if (day_number(filter.to_date) - day_number(filter.from_date) + 1 > limits::report_range_days_max)
        return validation(messages::report_range_too_long);

    Connection conn = TRY(open_connection(db.database_path));
    auto summary = compute(conn, filter);
    if (summary.is_error())
        return internal(summary.error().message);
    return summary;
}
