// The period report: its date checks, figures net of returned quantities,
// the profit that needs every cost, and one row per day.
#include "today/today_commands.h"
#include "today/today_messages.h"

#include "support/db_helpers.h"
#include "support/sales_rows.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The single quotes are part of the result, so at("2024-03-01") gives '2024-03-01T10:00:00.000' as
// a complete SQL text literal. Code that puts it into a statement must not quote it again.
std::string at(std::string const& day, char const* time = "10:00:00.000") { return "'" + day + "T" + time + "'"; }

}

// `folder` has to stay declared before `db`: members are initialised in that order, and `db` is
// created from the folder's path.
class ReportTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
};

TEST(ReportDates, ValidDatesHaveTheExactFormAndACalendarDay)
{
    // The pairs sit on both sides of each rule. 1900 divides by 100 but not by 400, so it has no
    // 29 February, while 2000 has one. 1900-01-01 is the earliest day accepted here. A missing
    // zero, a slash, a sign or a space at either end is refused even where the day could still be
    // read.
    struct Case {
        char const* text;
        bool valid;
    } const cases[] = {
        {"2024-02-29", true},  {"2023-02-29", false}, {"1900-02-29", false}, {"2000-02-29", true}, {"1900-01-01", true},
        {"1899-12-31", false}, {"2024-4-01", false},  {"2024-04-1", false},  {"2024/04/01", false}, {"2024-13-01", false},
        {"2024-00-10", false}, {"2024-04-31", false}, {"2024-04-30", true},  {" 2024-04-30", false}, {"+024-04-30", false},
        {"2024-04-30 ", false}, {"", false},          {"9999-12-31", true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(is_valid_date(c.text), c.valid) << c.text;
}

TEST_F(ReportTest, RefusesBadRangesInTheOrderOfTheChecks)
{
    // Each row can break more than one rule, and the expected message tells which check ran first.
    // The third row has two valid dates in the right order, so its length alone refuses it.
    struct Case {
        char const* from;
        char const* to;
        char const* message;
    } const cases[] = {
        {"2024-05-02", "2024-5-01", today_messages::report_dates_invalid},  // invalid and reversed: the date check first
        {"2024-05-02", "2024-05-01", today_messages::report_dates_reversed},
        {"1900-01-01", "9999-12-31", today_messages::report_range_too_long},
        {"2020-01-01", "2030-01-08", today_messages::report_range_too_long},  // 3,661 days
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        auto refused = report_summary(db, {c.from, c.to});
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error(), validation(c.message));
    }
    // Both ends count. From 2020-01-01 to 2030-01-01 is 3,653 days (ten years and three leap
    // days), six more reach 2030-01-07, and the first day itself makes 3,660. No order was added,
    // so the rows come from the range and not from the sales.
    ReportSummary longest = must(report_summary(db, {"2020-01-01", "2030-01-07"}));  // 3,660 days
    EXPECT_EQ(longest.days.size(), 3660u);
    EXPECT_EQ(longest.days.back().date, "2030-01-07");
}

TEST_F(ReportTest, SumsKeptQuantitiesPerDayAndOverTheRange)
{
    // A line reads quantity, returned, unit price, unit cost. Here 3 - 1 = 2 are kept, which gives
    // 2 x 1,000 in revenue and 2 x (1,000 - 600) in profit.
    add_order(db, "cash", {{3, 1, 1000, 600}}, at("2024-03-01"));                     // 2 kept: 2,000, profit 800
    // The last millisecond still belongs to 1 March. The second line keeps 2 - 2 = 0 units, so its
    // cost of 0 must not make the day's cost incomplete.
    add_order(db, "transfer", {{1, 0, 5000, 4000}, {2, 2, 100, 0}}, at("2024-03-01", "23:59:59.999"));  // the costless line is all returned
    add_order(db, "debt", {{1, 0, 7000, 1000}}, at("2024-03-03"));
    add_order(db, "cash", {{4, 4, 1000, 600}}, at("2024-03-02"));                     // returned in full: gone
    add_order(db, "cash", {{1, 0, 9999, 1}}, at("2024-02-29"));                       // outside the range

    ReportSummary report = must(report_summary(db, {"2024-03-01", "2024-03-03"}));
    EXPECT_EQ(report.from_date, "2024-03-01");
    EXPECT_EQ(report.revenue, 2000 + 5000 + 7000);
    // Four orders lie in the range, but the one returned in full is not counted.
    EXPECT_EQ(report.order_count, 3);
    EXPECT_EQ(report.cash_received, 2000);
    EXPECT_EQ(report.transfer_received, 5000);
    EXPECT_EQ(report.debt_sales, 7000);
    // Cash and transfer only, 2,000 + 5,000. The debt sale happens to be 7,000 as well, but it is
    // no part of this sum.
    EXPECT_EQ(report.collected_total, 7000);
    EXPECT_EQ(report.estimated_profit, 800 + 1000 + 6000);
    EXPECT_TRUE(report.cost_complete);
    EXPECT_EQ(report.updated_at.size(), 23u);

    ASSERT_EQ(report.days.size(), 3u);
    EXPECT_EQ(report.days[0].date, "2024-03-01");
    EXPECT_EQ(report.days[0].revenue, 7000);
    EXPECT_EQ(report.days[0].order_count, 2);
    EXPECT_EQ(report.days[1].revenue, 0);  // a day without sales
    EXPECT_EQ(report.days[1].order_count, 0);
    // Without sales the profit is a known zero, not an empty value. An empty value is kept for a
    // day with a missing cost, as the next test shows.
    EXPECT_EQ(report.days[1].estimated_profit, 0);
    EXPECT_TRUE(report.days[1].cost_complete);
    EXPECT_EQ(report.days[2].debt_sales, 7000);

    // Equal dates are a valid range of one day, not a reversed one.
    ReportSummary one = must(report_summary(db, {"2024-03-03", "2024-03-03"}));
    ASSERT_EQ(one.days.size(), 1u);
    EXPECT_EQ(one.revenue, 7000);
}

TEST_F(ReportTest, ALineWithoutCostHidesTheProfitOfItsDayAndOfTheRange)
{
    // A cost of 0 means that the cost is not known. One of the two units is kept, so the gap
    // counts here, unlike the fully returned line in the test above.
    add_order(db, "cash", {{2, 1, 1000, 0}, {1, 0, 500, 100}}, at("2024-03-01"));
    add_order(db, "cash", {{1, 0, 800, 300}}, at("2024-03-02"));
    ReportSummary report = must(report_summary(db, {"2024-03-01", "2024-03-02"}));
    EXPECT_FALSE(report.estimated_profit.has_value());
    EXPECT_FALSE(report.cost_complete);
    EXPECT_EQ(report.revenue, 2300);  // the other figures stay exact
    EXPECT_FALSE(report.days[0].estimated_profit.has_value());
    EXPECT_FALSE(report.days[0].cost_complete);
    // The gap stays with its own day: 800 - 300 is still reported for 2 March.
    EXPECT_EQ(report.days[1].estimated_profit, 500);
}

// 10^9 units at a cost of 10^12 are legal and cost 10^21: the sums stop at
// the 64-bit limit instead of failing the report.
TEST_F(ReportTest, CostsBeyondTheSixtyFourBitRangeSaturate)
{
    int64_t const max = std::numeric_limits<int64_t>::max();
    add_order(db, "cash", {{1'000'000'000, 0, 1, 1'000'000'000'000}, {1'000'000'000, 0, 1, 1'000'000'000'000}}, at("2024-03-01"));
    add_order(db, "cash", {{1'000'000'000, 0, 1, 1'000'000'000'000}}, at("2024-03-02"));
    ReportSummary report = must(report_summary(db, {"2024-03-01", "2024-03-02"}));
    EXPECT_EQ(report.revenue, 3'000'000'000);
    // Each line costs 10^21, far above the limit of about 9.2 x 10^18, so the day's cost stops at
    // `max` and is then taken from the revenue of 2,000,000,000.
    EXPECT_EQ(report.days[0].estimated_profit, 2'000'000'000 - max);
    EXPECT_EQ(report.days[1].estimated_profit, 1'000'000'000 - max);
    // The two days' profits add up to 3,000,000,000 - 2 x max, which is below the 64-bit minimum,
    // so the figure stops there. Capping the range's cost once at `max` would give 3,000,000,000 -
    // max instead.
    EXPECT_EQ(report.estimated_profit, std::numeric_limits<int64_t>::min());
}
