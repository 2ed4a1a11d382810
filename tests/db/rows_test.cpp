/*
 * Checks how collect_rows and query_rows turn a prepared statement into a list, with item_from_row
 * as the reader of a single row. The tests cover the order of the items, the growth of the list,
 * the error that a bad value or a failing step gives, and the reset that lets a statement run
 * again. Rows are damaged through plain SQL updates, which the loosely typed items table accepts.
 */
#include "db/rows.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Item {
    int64_t id;
    std::string name;
};

// TRY leaves with the first error, and a braced list is evaluated from left to right, so a row
// with two bad values reports column 0. The indexes follow the column order in select_items().
Result<Item> item_from_row(Statement const& row)
{
    return Item{TRY(row.integer(0)), TRY(row.text(1))};
}

class RowsTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    // Declared after folder, so the connection is closed before the folder object is destroyed.
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));

    void SetUp() override
    {
        // The column types are loose on purpose. id is no primary key and so takes NULL, and name
        // has no type, so the number 7 stays an integer instead of becoming text.
        must(exec_script(conn.get(), "CREATE TABLE items (id INTEGER, name)"));
    }

    void insert_items(int count)
    {
        for (int i = 1; i <= count; ++i)
            must(exec_script(conn.get(), "INSERT INTO items VALUES (" + std::to_string(i) + ", 'item " + std::to_string(i) + "')"));
    }

    // The order is pasted into the SQL. Tests that damage ids sort by rowid, because a changed id
    // would move its row to another place.
    Statement select_items(char const* order = "id")
    {
        return must(Statement::prepare(conn.get(), std::string("SELECT id, name FROM items ORDER BY ") + order));
    }
};

TEST_F(RowsTest, ReservesNothingForNoRowsThenFourThenDoubles)
{
    struct Case { int rows; size_t capacity; };
    // The first row reserves room for 4, the fifth raises it to 8 and the ninth to 16. The
    // capacity is compared exactly, so another way of growing fails here even if the items are
    // right.
    constexpr Case cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {9, 16}};
    for (auto [rows, capacity] : cases) {
        SCOPED_TRACE(rows);
        must(exec_script(conn.get(), "DELETE FROM items"));
        insert_items(rows);
        Statement statement = select_items();
        auto items = must(collect_rows(statement, item_from_row));
        EXPECT_EQ(items.size(), static_cast<size_t>(rows));
        EXPECT_EQ(items.capacity(), capacity);
    }
}

TEST_F(RowsTest, KeepsTheOrderOfTheQuery)
{
    insert_items(3);
    Statement statement = select_items("id DESC");
    auto items = must(query_rows(statement, item_from_row));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "item 3");
    EXPECT_EQ(items[2].name, "item 1");
}

TEST_F(RowsTest, BadValueInAnyRowFailsTheWholeQuery)
{
    struct Case { char const* label; char const* change; char const* message; };
    Case const cases[] = {
        {"NULL where an integer is required", "UPDATE items SET id = NULL WHERE id = 3",
            "Invalid column type Null at index: 0, name: id"},
        {"text where an integer is required", "UPDATE items SET id = 'three' WHERE id = 3",
            "Invalid column type Text at index: 0, name: id"},
        {"integer where a text is required", "UPDATE items SET name = 7 WHERE id = 1",
            "Invalid column type Integer at index: 1, name: name"},
    };
    // The cases share one table, so each starts by refilling it; otherwise the damage of the case
    // before would still be there.
    for (auto const& [label, change, message] : cases) {
        SCOPED_TRACE(label);
        must(exec_script(conn.get(), "DELETE FROM items"));
        insert_items(5);
        must(exec_script(conn.get(), change));
        Statement statement = select_items("rowid");
        auto result = query_rows(statement, item_from_row);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), internal(message));
    }
}

TEST_F(RowsTest, FailureStopsTheStepsAndAnswersTheFirstError)
{
    insert_items(5);
    // Two bad rows, so that going on after row 3 would show in the call count.
    must(exec_script(conn.get(), "UPDATE items SET id = NULL WHERE id IN (3, 4)"));
    Statement statement = select_items("rowid");
    int calls = 0, read = 0;
    auto items = collect_rows(statement, [&](Statement const& row) {
        ++calls;
        auto item = item_from_row(row);
        read += item.is_error() ? 0 : 1;
        return item;
    });
    EXPECT_EQ(read, 2);   // the rows before the failing one were read; the list is dropped
    EXPECT_EQ(calls, 3);  // never called again after the failing row
    ASSERT_TRUE(items.is_error());
    EXPECT_EQ(items.error().message, "Invalid column type Null at index: 0, name: id");
    // The reader ignores the values, so the NULL ids do no harm and all 5 rows count. Without a
    // reset after the failure, the run would go on at row 4 and find only 2.
    EXPECT_EQ(must(collect_rows(statement, [](Statement const&) { return Result<int>(0); })).size(), 5u);  // reset
}

TEST_F(RowsTest, FailingStepOfTheFirstRowGivesInternal)
{
    // Integer overflow is a run-time error of the step itself.
    Statement statement = must(Statement::prepare(conn.get(), "SELECT abs(-9223372036854775807 - 1), 'x'"));
    auto result = query_rows(statement, item_from_row);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal("integer overflow"));
}

TEST_F(RowsTest, StatementIsResetAndCanRunAgain)
{
    insert_items(2);
    Statement statement = select_items();
    EXPECT_EQ(must(query_rows(statement, item_from_row)).size(), 2u);
    EXPECT_EQ(must(query_rows(statement, item_from_row)).size(), 2u);
}

}
