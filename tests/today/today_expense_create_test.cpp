// Expenses: the input checks in their order, what is stored, and the day's list.
#include "today/today_commands.h"
#include "today/today_messages.h"

#include "support/db_helpers.h"
#include "support/ledger_checks.h"
#include "support/update_flag.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

class ExpenseTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    // Runs after each test body while db is still alive, so accepted and refused expenses alike
    // must leave the books consistent.
    void TearDown() override { expect_books_consistent(db); }
};

TEST_F(ExpenseTest, RefusesBadInputInTheOrderOfTheChecks)
{
    // A row with several faults fixes the order: the first has a bad amount, category and
    // description, and the amount is what gets reported. The category must match exactly, without
    // trimming or case folding, whereas the description is cleaned first, so blanks or control
    // characters alone count as empty.
    struct Case {
        int64_t amount;
        char const* category;
        char const* description;
        char const* message;
    } const cases[] = {
        {0, "bogus", "", today_messages::expense_amount_invalid},  // the amount decides first
        {-1, "rent", "x", today_messages::expense_amount_invalid},
        {1'000'000'000'000'001, "rent", "x", today_messages::expense_amount_invalid},
        {1, "Rent", "", today_messages::expense_category_invalid},  // before the description
        {1, " rent", "x", today_messages::expense_category_invalid},
        {1, "Tiền thuê", "x", today_messages::expense_category_invalid},
        {1, "other", " \t\n ", today_messages::expense_description_required},
        {1, "other", "\x01\x02\x7f", today_messages::expense_description_required},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.message);
        auto refused = today_expense_create(db, {c.amount, c.category, c.description});
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error(), validation(c.message));
    }
    // One count after the loop covers all rows: no refusal may leave an expense behind.
    EXPECT_EQ(count_rows(db, "expenses"), 0);
}

TEST_F(ExpenseTest, StoresTheCleanedTextAndAnswersTheStoredRow)
{
    // Both ends of the accepted range; one more than the upper end is refused in the test above.
    for (int64_t amount : {int64_t(1), int64_t(1'000'000'000'000'000)}) {
        // The outer blanks go, the control character is dropped and the inner blank stays. The hex
        // escape ends at that blank, since a blank is no hex digit.
        Expense stored = must(today_expense_create(db, {amount, "utilities", "  tiền\x01 điện  "}));
        EXPECT_EQ(stored.amount, amount);
        EXPECT_EQ(stored.category, "utilities");
        EXPECT_EQ(stored.description, "tiền điện");
        EXPECT_EQ(stored.created_at, query_text(db.database_path, "SELECT created_at FROM expenses WHERE id = " + std::to_string(stored.id)));
        EXPECT_EQ(stored.created_at.substr(0, 10), query_text(db.database_path, "SELECT date('now', 'localtime')"));
    }
    // Trimming must come before the cut to 500: cutting first would spend two characters on the
    // blanks and leave 498 letters.
    std::string long_text = "  " + std::string(600, 'a');
    Expense cut = must(today_expense_create(db, {5, "other", long_text}));
    EXPECT_EQ(cut.description, std::string(500, 'a'));
}

TEST_F(ExpenseTest, TheUpdateGuardComesAfterTheChecks)
{
    set_update_preparing(db);
    // With the flag set, bad input still gets its own message; only input that passes the checks
    // reaches the guard and its conflict.
    EXPECT_EQ(today_expense_create(db, {0, "rent", "x"}).error(), validation(today_messages::expense_amount_invalid));
    EXPECT_EQ(today_expense_create(db, {10, "rent", "x"}).error(), conflict(db_messages::update_in_progress));
    EXPECT_EQ(count_rows(db, "expenses"), 0);
}

TEST_F(ExpenseTest, TheDaysListHasTheTwentyNewestOfThatDayOnly)
{
    // Inserted by SQL because the command's input has no field for the time.
    exec_sql(db, "INSERT INTO expenses(amount, category, description, created_at) "
                 "VALUES (9, 'rent', 'hôm qua', strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '-1 day'))");
    // 25 expenses in the same millisecond: ties go to the higher id.
    for (int i = 1; i <= 25; ++i)
        exec_sql(db, "INSERT INTO expenses(amount, category, description, created_at) VALUES (" + std::to_string(i)
                         + ", 'other', 'chi', date('now', 'localtime') || 'T08:00:00.000')");
    // The list function takes an open connection and the day as text, so the test hands it the
    // local date that the rows were stored under.
    Connection conn = must(open_connection(db.database_path));
    auto listed = must(list_today_expenses(conn, query_text(db.database_path, "SELECT date('now', 'localtime')")));
    ASSERT_EQ(listed.size(), 20u);
    // Amounts rise with the ids, so they show the order: 25 down to 6 are twenty rows, and 5 to 1
    // are cut off.
    EXPECT_EQ(listed.front().amount, 25);
    EXPECT_EQ(listed.back().amount, 6);
}
