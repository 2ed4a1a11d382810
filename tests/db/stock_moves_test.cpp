/*
 * Pins the compare-and-set in StockMoves: a change names the stock its caller read, and the new
 * stock and its movement are written while the row still holds that value. A mismatch is answered
 * with false, not with an error. Each case runs in its own connection and transaction, commits,
 * and is then read back by file path.
 */
#include "db/connection.h"
#include "db/migrations.h"
#include "db/stock_moves.h"

#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// The seed's product 1 holds 120 at a cost of 3200; product 3 is stopped
// here.
class StockMovesTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    std::filesystem::path file = folder.path() / "velm.sqlite3";
    void SetUp() override
    {
        must(migrate_database(file));
        // The cost stays at the seed's 59000, which the cases for product 3 expect.
        exec_sql(file, "UPDATE products SET status = 'inactive', stock = 7 WHERE id = 3");
    }
    // The first text is stock and cost, followed by any movement other than the seed's own. An
    // unknown product gives an empty list.
    std::vector<std::string> stored(int64_t product_id)
    {
        std::string id = std::to_string(product_id);
        std::vector<std::string> rows = dump_rows(file, "SELECT stock, latest_cost FROM products WHERE id = " + id);
        for (auto& row : dump_rows(file, "SELECT movement_type, quantity_before, quantity_after, quantity_delta, reason "
                                         "FROM inventory_movements WHERE product_id = " + id + " AND movement_type <> 'initial'"))
            rows.push_back(row);
        return rows;
    }
};

TEST_F(StockMovesTest, WritesTheStockAndItsMovementOnlyWhereTheReadStillHolds)
{
    struct Case {
        char const* label;
        OnlyActive only_active;
        StockChange change;
        bool applied;
        std::vector<std::string> after;
    };
    // A change lists the product, the stock as read, the new stock and an optional cost. {1, 120,
    // 130, 5000} writes a delta of 130 - 120 = 10 and the cost 5000, while std::nullopt leaves
    // 3200 in place.
    Case const cases[] = {
        {"a sale", OnlyActive::Yes, {1, 120, 110, std::nullopt}, true, {"110|3200", "'sale'|120|110|-10|'Lý do'"}},
        {"a receipt with its cost", OnlyActive::No, {1, 120, 130, 5000}, true, {"130|5000", "'sale'|120|130|10|'Lý do'"}},
        {"a stock read before a change", OnlyActive::No, {1, 119, 130, 5000}, false, {"120|3200"}},
        {"a stopped product, while active is asked", OnlyActive::Yes, {3, 7, 5, std::nullopt}, false, {"7|59000"}},
        {"a stopped product otherwise", OnlyActive::No, {3, 7, 9, std::nullopt}, true, {"9|59000", "'sale'|7|9|2|'Lý do'"}},
        {"no such product", OnlyActive::No, {999, 0, 1, std::nullopt}, false, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        Connection conn = must(open_connection(file));
        WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
        StockMoves moves = must(StockMoves::prepare(conn.get(), "sale", "Lý do", c.only_active));
        EXPECT_EQ(must(moves.apply(c.change)), c.applied);
        // Refused changes are committed too, so a stray write would show up in the rows read next.
        must(tx.commit());
        EXPECT_EQ(stored(c.change.product_id), c.after);
        // The cases share one database: without this reset the second would find 110 instead of
        // 120 and be refused. Product 3 needs no cost reset, as its cases pass none.
        exec_sql(file, "DELETE FROM inventory_movements WHERE movement_type <> 'initial';"
                       "UPDATE products SET stock = 120, latest_cost = 3200 WHERE id = 1;"
                       "UPDATE products SET stock = 7 WHERE id = 3");
    }
}

TEST_F(StockMovesTest, ReadsTheStoredStockOrNothing)
{
    Connection conn = must(open_connection(file));
    StockMoves moves = must(StockMoves::prepare(conn.get(), "return", "Lý do"));
    // An unknown product gives an empty optional, distinct from a stock of 0, and the stopped
    // product 3 is still read.
    EXPECT_EQ(must(moves.read_stock(1)), std::optional<int64_t>(120));
    EXPECT_EQ(must(moves.read_stock(999)), std::nullopt);
    EXPECT_EQ(must(moves.read_stock(3)), std::optional<int64_t>(7));
}

}  // namespace
