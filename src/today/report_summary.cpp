// The sales of a date range: revenue net of returned units, orders, the
// split by payment method and the estimated profit, over the range and per
// calendar day. Two plain reads (the orders of the range by the index on
// their time, then their lines in one pass) are summed here: several times
// faster than SQLite's grouped join over every line, and the totals are the
// sums of the same orders as the days, so the two always agree.
//
// A line may legally cost 10^9 x 10^12, past the 64-bit range. Every
// product and sum stops at the 64-bit limit instead of failing the report;
// a saturated figure is far beyond any real shop's money and is shown as
// the limit.
#include "contract/payment_method.h"
#include "today/today_commands.h"
#include "today/today_messages.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace limits {
// Ten years and a few days: a longer range would build millions of days.
inline constexpr int64_t report_range_days_max = 3660;
}

namespace {

constexpr int64_t max_value = std::numeric_limits<int64_t>::max();
constexpr int64_t min_value = std::numeric_limits<int64_t>::min();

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

// Days since 1970-01-01 of a valid date (proleptic Gregorian), and back.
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

std::string date_text(int64_t days)
{
    days += 719468;
    int64_t const era = days / 146097;  // dates from 1900 on: never negative
    int64_t const day_of_era = days - era * 146097;
    int64_t const year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    int64_t const day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    int64_t const mp = (5 * day_of_year + 2) / 153;
    int64_t const d = day_of_year - (153 * mp + 2) / 5 + 1;
    int64_t const m = mp < 10 ? mp + 3 : mp - 9;
    int64_t const y = year_of_era + era * 400 + (m <= 2);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(y), int(m), int(d));
    return text;
}

int64_t saturating_add(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? max_value : min_value;
    return sum;
}

int64_t saturating_multiply(int64_t a, int64_t b)
{
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? min_value : max_value;
    return product;
}

// One order sold in the range, with the sums over its lines' kept units.
// No texts: its day and payment method are read once, as it streams by.
struct OrderValue {
    int64_t id = 0;
    int64_t revenue = 0;
    int64_t cost = 0;
    int64_t missing_cost = 0;  // lines with units kept and no cost
    int32_t day = -1;  // index into the range's days; -1 for a date that is no calendar day
    std::optional<PaymentMethod> method;  // none: a word the table does not admit
    bool has_lines = false;
};

// Per day and over the range alike.
struct Figures {
    int64_t revenue = 0;
    int64_t orders = 0;
    int64_t cash = 0;
    int64_t transfer = 0;
    int64_t debt = 0;
    int64_t profit = 0;
    int64_t missing_cost = 0;

    void add(OrderValue const& order)
    {
        revenue = saturating_add(revenue, order.revenue);
        orders += 1;
        if (order.method) {
            switch (*order.method) {
            case PaymentMethod::Cash: cash = saturating_add(cash, order.revenue); break;
            case PaymentMethod::Transfer: transfer = saturating_add(transfer, order.revenue); break;
            case PaymentMethod::Debt: debt = saturating_add(debt, order.revenue); break;
            }
        }
        profit = saturating_add(profit, order.revenue - order.cost);  // revenue > 0 and cost >= 0: no overflow
        missing_cost += order.missing_cost;
    }
};

// The orders sold in the range by their local sale date, in the order the
// index gives. The bounds on created_at follow from the date condition and
// let the index serve it. Orders of one day come together, so a date is
// turned into its day once.
Result<std::vector<OrderValue>> read_orders(Connection const& conn, ReportFilter const& filter, int64_t first_day, int64_t day_count)
{
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT id, substr(created_at, 1, 10), payment_method FROM sales_orders\n"
        "         WHERE substr(created_at, 1, 10) BETWEEN ?1 AND ?2\n"
        "           AND created_at >= ?1 AND created_at < ?2 || char(1114111)"));
    TRY(query.bind_all(filter.from_date, filter.to_date));
    std::vector<OrderValue> orders;
    std::string last_date;
    int32_t last_day = -1;
    RowReader column(query);
    while (TRY(query.step())) {
        OrderValue& order = orders.emplace_back();
        order.id = column.integer(0);
        std::string_view date = column.text_bytes(1);
        std::string_view method = column.text_bytes(2);
        TRY(column.end_row());
        if (date != last_date) {
            last_date.assign(date);
            last_day = -1;
            if (is_valid_date(date)) {
                int64_t day = day_number(date) - first_day;
                if (day >= 0 && day < day_count)
                    last_day = int32_t(day);
            }
        }
        order.day = last_day;
        order.method = payment_method_of(method);
    }
    return orders;
}

// Finds the order of each line: through a table indexed by id when the
// orders' ids lie close together (they are handed out one after another),
// else by a search in the orders sorted by id.
class OrderIndex {
public:
    explicit OrderIndex(std::vector<OrderValue>& orders) : m_orders(orders)
    {
        if (orders.empty())
            return;
        auto [low, high] = std::minmax_element(orders.begin(), orders.end(), [](OrderValue const& a, OrderValue const& b) { return a.id < b.id; });
        m_low = low->id;
        m_high = high->id;
        uint64_t const span = uint64_t(m_high) - uint64_t(m_low) + 1;
        if (span <= uint64_t(orders.size()) * 4 + 64) {
            m_slots.assign(size_t(span), -1);
            for (size_t i = 0; i < orders.size(); ++i)
                m_slots[size_t(orders[i].id - m_low)] = int32_t(i);
        } else {
            std::sort(orders.begin(), orders.end(), [](OrderValue const& a, OrderValue const& b) { return a.id < b.id; });
        }
    }

    int64_t low() const { return m_low; }
    int64_t high() const { return m_high; }

    // Each order in id order: the sums saturate in the same order whatever
    // order the index gave the rows in.
    template<typename Visit>
    void for_each_by_id(Visit&& visit) const
    {
        if (m_slots.empty()) {
            for (OrderValue const& order : m_orders)
                visit(order);
            return;
        }
        for (int32_t slot : m_slots)
            if (slot >= 0)
                visit(m_orders[size_t(slot)]);
    }

    OrderValue* find(int64_t id)
    {
        if (id < m_low || id > m_high)
            return nullptr;
        if (!m_slots.empty()) {
            int32_t slot = m_slots[size_t(id - m_low)];
            return slot < 0 ? nullptr : &m_orders[size_t(slot)];
        }
        auto found = std::lower_bound(m_orders.begin(), m_orders.end(), id, [](OrderValue const& order, int64_t key) { return order.id < key; });
        return found == m_orders.end() || found->id != id ? nullptr : &*found;
    }

private:
    std::vector<OrderValue>& m_orders;
    std::vector<int32_t> m_slots;
    int64_t m_low = 0, m_high = -1;
};

// The lines of those orders in one pass over the order ids they span: by
// the index for a short span, over the whole table for a long one. Each
// line is added to its order as it streams by.
Result<void> add_lines(Connection const& conn, std::vector<OrderValue> const& orders, OrderIndex& index)
{
    if (orders.empty())
        return {};
    int64_t const low = index.low(), high = index.high();
    int64_t id_span = TRY(query_integer(conn.get(), "SELECT COALESCE((SELECT MAX(id) FROM sales_orders) - (SELECT MIN(id) FROM sales_orders) + 1, 0)"));
    bool most_orders = (high - low + 1) * 4 > id_span;
    Statement query = TRY(Statement::prepare(conn.get(), most_orders
        ? "SELECT sale_order_id, quantity, returned_quantity, unit_price, unit_cost FROM sales_order_items NOT INDEXED\n"
          "         WHERE sale_order_id BETWEEN ?1 AND ?2"
        : "SELECT sale_order_id, quantity, returned_quantity, unit_price, unit_cost FROM sales_order_items\n"
          "         WHERE sale_order_id BETWEEN ?1 AND ?2"));
    TRY(query.bind_all(low, high));
    RowReader column(query);
    while (TRY(query.step())) {
        int64_t const order_id = column.integer(0);
        TRY(column.end_row());
        OrderValue* found = index.find(order_id);
        if (!found)
            continue;
        OrderValue& order = *found;
        int64_t quantity = column.integer(1);
        int64_t returned = column.integer(2);
        int64_t unit_price = column.integer(3);
        int64_t unit_cost = column.integer(4);
        TRY(column.end_row());
        int64_t kept = quantity - returned;
        order.has_lines = true;
        order.revenue = saturating_add(order.revenue, saturating_multiply(kept, unit_price));
        order.cost = saturating_add(order.cost, saturating_multiply(kept, unit_cost));
        if (quantity > returned && unit_cost <= 0)
            order.missing_cost += 1;
    }
    return {};
}

ReportDay report_day(std::string date, Figures const& figures)
{
    ReportDay day;
    day.date = std::move(date);
    day.revenue = figures.revenue;
    day.order_count = figures.orders;
    day.cash_received = figures.cash;
    day.transfer_received = figures.transfer;
    day.debt_sales = figures.debt;
    day.cost_complete = figures.missing_cost == 0;
    if (day.cost_complete)
        day.estimated_profit = figures.profit;
    return day;
}

Result<ReportSummary> compute(Connection const& conn, ReportFilter const& filter)
{
    int64_t const first_day = day_number(filter.from_date);
    int64_t const day_count = day_number(filter.to_date) - first_day + 1;
    std::string updated_at = TRY(query_text(conn.get(), "SELECT strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')"));
    std::vector<OrderValue> orders = TRY(read_orders(conn, filter, first_day, day_count));
    OrderIndex index(orders);
    TRY(add_lines(conn, orders, index));

    Figures total;
    std::vector<Figures> days(static_cast<size_t>(day_count));
    index.for_each_by_id([&](OrderValue const& order) {
        // An order without lines, or returned in full, counts nowhere.
        if (!order.has_lines || order.revenue <= 0)
            return;
        total.add(order);
        if (order.day >= 0)
            days[size_t(order.day)].add(order);
    });

    ReportSummary summary;
    summary.from_date = filter.from_date;
    summary.to_date = filter.to_date;
    summary.updated_at = std::move(updated_at);
    summary.revenue = total.revenue;
    summary.order_count = total.orders;
    summary.cash_received = total.cash;
    summary.transfer_received = total.transfer;
    summary.debt_sales = total.debt;
    summary.collected_total = saturating_add(total.cash, total.transfer);
    summary.cost_complete = total.missing_cost == 0;
    if (summary.cost_complete)
        summary.estimated_profit = total.profit;
    summary.days.reserve(days.size());
    for (size_t i = 0; i < days.size(); ++i)
        summary.days.push_back(report_day(date_text(first_day + int64_t(i)), days[i]));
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
        return validation(today_messages::report_dates_invalid);
    if (filter.from_date > filter.to_date)
        return validation(today_messages::report_dates_reversed);
    if (day_number(filter.to_date) - day_number(filter.from_date) + 1 > limits::report_range_days_max)
        return validation(today_messages::report_range_too_long);

    Connection conn = TRY(open_connection(db.database_path));
    auto summary = compute(conn, filter);
    if (summary.is_error())
        return internal(summary.error().message);
    return summary;
}
