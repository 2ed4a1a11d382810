/*
 * Reads the demo rows back as SQL text from a database file in a temporary folder. The fixture's
 * tests do not call the seed themselves: the rows are there once migrate_database returns. The
 * failure test instead stops the migrations at 1, empties the tables and runs seed_demo_data by
 * hand. It does so inside a write transaction it holds, so it can look at the half-done state on
 * the same connection.
 */
#include "db/connection.h"
#include "db/migrations.h"
#include "db/seed.h"
#include "lib/text.h"

#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

class SeedTest : public ::testing::Test {
protected:
    // Must stay above file: members are initialised in the order they are declared, and file's
    // initialiser calls folder.path().
    TempDataFolder folder;
    std::filesystem::path file = folder.path() / "velm.sqlite3";
    void SetUp() override { must(migrate_database(file)); }
};

TEST_F(SeedTest, UnitsAreStoredWithTheirKeysInOrder)
{
    // Text comes back in single quotes, with a bar between columns. ORDER BY rowid fixes the
    // order, which SQLite does not promise without it.
    EXPECT_EQ(dump_rows(file, "SELECT name, normalized_name FROM units ORDER BY rowid"),
        (std::vector<std::string>{"'Đơn vị'|'don vi'", "'Gói'|'goi'", "'Lon'|'lon'", "'Chai'|'chai'", "'Hộp'|'hop'",
            "'Túi'|'tui'", "'Bịch'|'bich'"}));
    // The stored keys are the ones the catalogue computes for these names.
    for (std::string const& row : dump_rows(file, "SELECT name || '|' || normalized_name FROM units")) {
        // The columns are joined in SQL, so a row is one quoted text such as 'Gói|goi'. Cutting
        // the outer quotes and splitting at the first bar gives Gói and goi, which relies on no
        // unit name holding a bar.
        std::string pair = row.substr(1, row.size() - 2);
        size_t bar = pair.find('|');
        EXPECT_EQ(normalize_name(pair.substr(0, bar)), pair.substr(bar + 1));
    }
}

TEST_F(SeedTest, ProductsCarryTheirExactColumns)
{
    // Numbers and NULL come back without quotes, so a missing barcode (product 3) cannot be
    // mistaken for an empty text.
    EXPECT_EQ(dump_rows(file, "SELECT id, code, barcode, unit_name, sale_price, latest_cost, stock, low_stock, status, "
                              "conversion_unit, conversion_factor, emoji FROM products ORDER BY id"),
        (std::vector<std::string>{
            "1|'MTHHG200-1'|'8934567890123'|'Gói'|4000|3200|120|12|'active'|'Thùng'|24|'🍜'",
            "2|'NNCCL-1'|'8934567890456'|'Lon'|10000|8200|6|12|'active'|'Thùng'|24|'🥤'",
            "3|'BQBD-1'|NULL|'Hộp'|68000|59000|0|5|'active'|NULL|NULL|'🍪'",
            "4|'DAS1L-1'|'8935039500018'|'Chai'|45000|39800|18|8|'inactive'|'Thùng'|12|'🫗'",
            "5|'STVCD-1'|'8934673576418'|'Hộp'|12000|9600|28|10|'active'|'Lốc'|4|'🥛'",
            "6|'CPG7HT-1'|'8935024121020'|'Bịch'|65000|54000|14|10|'active'|'Thùng'|12|'☕'",
            "7|'NSL500-1'|'8935049501555'|'Chai'|6000|4200|72|24|'active'|'Thùng'|24|'💧'",
            "8|'BCH12-1'|'8801117510003'|'Hộp'|52000|44500|7|8|'active'|'Thùng'|8|'🍫'",
            "9|'NMNN750-1'|'8936024901210'|'Chai'|39000|33200|22|6|'active'|'Thùng'|12|'🧴'",
            "10|'GTJ5-1'|'8938500132110'|'Túi'|115000|101000|9|5|'active'|NULL|NULL|'🌾'",
            "11|'KGPH-1'|'8936017861019'|'Hộp'|22000|17500|31|8|'active'|'Thùng'|24|'🧻'",
            "12|'DTLBH-1'|'8934572106019'|'Gói'|26000|22300|4|10|'active'|'Thùng'|20|'🧂'",
        }));
    EXPECT_EQ(query_text(file, "SELECT name FROM products WHERE id = 10"), "Gạo thơm Jasmine 5kg");
    // Names are plain Vietnamese within the column's limit; stamps are UTC.
    EXPECT_EQ(query_int(file, "SELECT COUNT(*) FROM products WHERE length(name) BETWEEN 1 AND 200 "
                              "AND created_at LIKE '%Z' AND updated_at LIKE '%Z'"), 12);
}

TEST_F(SeedTest, EveryProductHasItsOpeningMovement)
{
    // For product 1 the movement must read 0, 120 and a delta of 120. Product 3 has no stock, yet
    // still needs its movement with three zeros.
    EXPECT_EQ(query_int(file,
                  "SELECT COUNT(*) FROM inventory_movements m JOIN products p ON p.id = m.product_id "
                  "WHERE m.movement_type = 'initial' AND m.quantity_before = 0 AND m.quantity_after = p.stock "
                  "AND m.quantity_delta = p.stock AND m.reason = 'Dữ liệu khởi tạo' AND m.created_at LIKE '%Z'"),
        12);
    // Twelve matching rows, twelve rows in total and twelve distinct products together mean
    // exactly one movement per product, with no strays.
    EXPECT_EQ(count_rows(file, "inventory_movements"), 12);
    EXPECT_EQ(query_int(file, "SELECT COUNT(DISTINCT product_id) FROM inventory_movements"), 12);
}

TEST(SeedFailure, FirstFailingStatementEndsTheSeed)
{
    TempDataFolder folder;
    auto file = folder.path() / "velm.sqlite3";
    must(migrate_database_to(file, 1));
    // Movements are deleted before the products they point to. RAISE(ABORT) undoes just the
    // statement that failed and leaves the transaction open, which is why the first four products
    // can still be counted below.
    exec_sql(file, "DELETE FROM inventory_movements; DELETE FROM products; DELETE FROM units;"
                   "CREATE TRIGGER fail_fifth BEFORE INSERT ON products WHEN NEW.code = 'STVCD-1' "
                   "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    Connection conn = must(open_connection(file));
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
    auto result = seed_demo_data(conn.get());
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal("injected"));
    // Nothing after the failing statement ran; the runner's roll-back removes the rest.
    EXPECT_EQ(must(query_integer(conn.get(), "SELECT COUNT(*) FROM products")), 4);
    // Four movements beside four products show that the seed writes a product's movement before it
    // inserts the fifth product.
    EXPECT_EQ(must(query_integer(conn.get(), "SELECT COUNT(*) FROM inventory_movements")), 4);
    EXPECT_TRUE(conn.in_transaction());  // the seed never ends the runner's transaction
}

}
