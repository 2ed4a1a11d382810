// The Today dashboard: the day's figures net of returns, the lists and the
// latest backup row.
#include "today/today_commands.h"

#include "support/db_helpers.h"
#include "support/sales_rows.h"
#include "support/temp_folder.h"
#include "today/backup_files.h"

#include <gtest/gtest.h>

namespace {

// Keeps the list's own order, so a comparison with the expected names checks which products are
// listed and how they are sorted at the same time.
std::vector<std::string> names(std::vector<StockAlertProduct> const& products)
{
    std::vector<std::string> out;
    for (auto const& p : products)
        out.push_back(p.name);
    return out;
}

}

class DashboardTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    // Must stay below folder: members are built from top to bottom and destroyed in reverse, so
    // the folder is there before the database opens and outlives it.
    Database db = must(init_database(folder.path()));
};

TEST_F(DashboardTest, AnEmptyDayHasZerosAndNoLatestBackup)
{
    // Products that a new database already holds would otherwise be able to appear in the two
    // stock lists, which must be empty here.
    exec_sql(db, "UPDATE products SET status = 'inactive'");
    TodayDashboard empty = must(today_dashboard(db));
    EXPECT_EQ(empty.today, local_day(db));
    EXPECT_EQ(empty.revenue + empty.cash_received + empty.transfer_received + empty.debt_sales + empty.order_count + empty.expense_total, 0);
    EXPECT_TRUE(empty.recent_orders.empty());
    EXPECT_TRUE(empty.expenses.empty());
    EXPECT_TRUE(empty.low_stock_products.empty());
    EXPECT_TRUE(empty.out_of_stock_products.empty());
    EXPECT_FALSE(empty.latest_backup.has_value());
}

TEST_F(DashboardTest, CountsTheDaysOrdersLessAllTheirReturns)
{
    // 2 × 1,000 gives the 2,000; the last number, 500, plays no part in the expected revenue.
    int64_t cash = add_order(db, "cash", {{2, 0, 1000, 500}});              // 2,000
    int64_t transfer = add_order(db, "transfer", {{1, 0, 3000, 0}, {1, 0, 500, 0}});  // 3,500, returned in two parts
    add_return(db, transfer, 500);
    add_return(db, transfer, 1000);
    int64_t debt = add_order(db, "debt", {{1, 0, 4000, 0}});                 // returned in full (and more)
    add_return(db, debt, 4000);
    add_return(db, debt, 10);
    std::string yesterday = "strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '-1 day')";
    // The expression is passed as SQL text and gives a local time one day back, in the same form
    // as the other created_at values in these tests.
    int64_t old = add_order(db, "cash", {{1, 0, 7000, 0}}, yesterday);
    add_return(db, old, 7000);  // today's return of yesterday's order leaves today alone
    // The customer debt comes from these balances, 1,500 + 2,500 = 4,000. That it equals the total
    // of the debt order is chance: that order is returned in full and adds nothing.
    exec_sql(db, "INSERT INTO debtors(name, normalized_name, balance) VALUES ('A', 'a', 1500), ('B', 'b', 2500)");
    must(today_expense_create(db, {300, "rent", "thuê"}));
    must(today_expense_create(db, {200, "other", "khác"}));

    TodayDashboard day = must(today_dashboard(db));
    // Cash brings 2,000, the transfer 3,500 - 500 - 1,000 = 2,000, and the returned debt order 0.
    // Yesterday's 7,000 counts neither as a sale nor as a return.
    EXPECT_EQ(day.revenue, 2000 + 2000);
    EXPECT_EQ(day.cash_received, 2000);
    EXPECT_EQ(day.transfer_received, 2000);
    EXPECT_EQ(day.debt_sales, 0);
    EXPECT_EQ(day.order_count, 3);  // the fully returned one included
    EXPECT_EQ(day.customer_debt_total, 4000);
    EXPECT_EQ(day.expense_total, 500);
    ASSERT_EQ(day.expenses.size(), 2u);

    ASSERT_EQ(day.recent_orders.size(), 3u);
    RecentOrder const& newest = day.recent_orders[0];
    EXPECT_EQ(newest.id, debt);
    // The list shows the gross total, while debt_sales above nets the same order to 0.
    EXPECT_EQ(newest.total, 4000);  // as sold
    EXPECT_EQ(day.recent_orders[1].item_count, 2);
    EXPECT_EQ(day.recent_orders[2].id, cash);
}

TEST_F(DashboardTest, KeepsTheEightNewestOrdersWithLines)
{
    for (int i = 0; i < 10; ++i)
        add_order(db, "cash", {{1, 0, 1000, 0}});
    // An order without lines: it raises the day's count to 11 but stays out of the list, where as
    // the last one inserted it would otherwise come first.
    exec_sql(db, "INSERT INTO sales_orders(code, subtotal, total, payment_method) VALUES ('EMPTY', 1, 1, 'cash')");
    TodayDashboard day = must(today_dashboard(db));
    EXPECT_EQ(day.order_count, 11);
    ASSERT_EQ(day.recent_orders.size(), 8u);
    // A new database numbers its orders from 1, so the eight newest of the ten with lines are 10
    // down to 3, and 2 and 1 fall off.
    EXPECT_EQ(day.recent_orders[0].id, 10);
    EXPECT_EQ(day.recent_orders[7].id, 3);
}

TEST_F(DashboardTest, StockAlertsFollowTheLevels)
{
    exec_sql(db, "UPDATE products SET status = 'inactive'");
    // Each name tells its case. The names are pasted into SQL below, so they must not hold an
    // apostrophe.
    struct Row {
        char const* name;
        int stock;
        int low;
        char const* status;
    } const rows[] = {
        {"b-at-level", 3, 3, "active"}, {"a-at-level", 3, 3, "active"}, {"below", 1, 5, "active"},  {"no-level", 3, 0, "active"},
        {"out", 0, 5, "active"},        {"out-no-level", 0, 0, "active"}, {"inactive", 0, 5, "inactive"}, {"above", 6, 5, "active"},
    };
    for (Row const& r : rows)
        exec_sql(db, std::string("INSERT INTO products(name, code, sale_price, unit_name, stock, low_stock, status) VALUES ('") + r.name
                         + "', 'C-" + r.name + "', 1, 'Chai', " + std::to_string(r.stock) + ", " + std::to_string(r.low) + ", '" + r.status + "')");
    TodayDashboard day = must(today_dashboard(db));
    // Stock equal to the level already counts as low, a level of 0 raises no alert, and 6 over a
    // level of 5 is fine. The smallest stock comes first, and equal stocks go by name: a-at-level
    // precedes b-at-level although it was inserted later.
    EXPECT_EQ(names(day.low_stock_products), (std::vector<std::string> {"below", "a-at-level", "b-at-level"}));
    // Zero stock belongs here whatever the level is, and only here: "out" is missing from the low
    // list although 0 is under its level of 5.
    EXPECT_EQ(names(day.out_of_stock_products), (std::vector<std::string> {"out", "out-no-level"}));
    EXPECT_EQ(day.low_stock_products[0].unit, "Chai");
    EXPECT_EQ(day.low_stock_products[0].low_stock, 5);
}

TEST_F(DashboardTest, TheLatestBackupRowIsAnswerdWhateverItsKind)
{
    BackupRecord made = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    EXPECT_EQ(must(today_dashboard(db)).latest_backup->id, made.id);
    // Only a row is recorded here, later than the successful one, so the dashboard must pick by
    // recency and not by status.
    must(record_backup_failure(db.database_path, "x.sqlite3", "/x.sqlite3", BackupOperation::Backup, "lỗi"));
    auto latest = must(today_dashboard(db)).latest_backup;
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->status, "failed");
    EXPECT_EQ(latest->error_message, "lỗi");
}
