/*
 * Checks the schema migrations on real database files: a new file, a repeated run, an upgrade from
 * each earlier version, and refusals that must leave a file as it was. The upgrade test builds a
 * file at an old version, adds the fixture rows that version can hold, and then migrates it to the
 * end. Two views of a file are compared before and after: snapshot() holds the values of the rows
 * and schema_of() the definitions. Tests that damage a file on purpose take these views after the
 * damage, so that the comparison covers the migration call alone.
 */
#include "db/connection.h"
#include "db/database.h"
#include "db/health.h"
#include "db/migrations.h"
#include "db/schema.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Rows that a shop could have written with each earlier release, using only
// the columns that release had. Ids are set high so that kept ids show.
struct FixtureRows {
    int64_t version;  // the first version whose tables accept these rows
    char const* sql;
};

constexpr FixtureRows fixture_rows[] = {
    {1, R"sql(
        INSERT INTO units(name, normalized_name) VALUES ('Thùng lớn', 'thung lon');
        INSERT INTO products(id, name, code, barcode, sale_price, latest_cost, stock, unit_name, conversion_unit, conversion_factor)
            VALUES (40, 'Hàng giá cao', 'HGC-40', NULL, 300000000000, 250000000000, 3, 'Thùng lớn', 'Kiện', 24),
                   (41, 'Sữa chua', 'SC-41', '111', 12000, 9000, 5, 'Hộp', 'Lốc', 24);
        INSERT INTO product_images(id, product_id, storage_name, original_name, mime_type, position, is_cover)
            VALUES (7, 41, 'a.png', 'a.png', 'image/png', 0, 1);
        INSERT INTO inventory_movements(id, product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason, created_at)
            VALUES (500, 41, 'purchase', 0, 5, 5, 'Nhập hàng', '2024-01-01T00:00:00.000Z');
    )sql"},
    {2, R"sql(
        INSERT INTO debtors(id, name, normalized_name, phone, balance) VALUES (30, 'Chị Lan', 'chi lan', '0900', 50000);
        INSERT INTO sales_orders(id, code, subtotal, total, payment_method, debtor_id) VALUES (60, 'DH-000060', 24000, 24000, 'debt', 30);
        INSERT INTO sales_order_items(id, sale_order_id, product_id, product_name, product_code, unit_name, quantity, unit_price, line_total)
            VALUES (61, 60, 41, 'Sữa chua', 'SC-41', 'Hộp', 2, 12000, 24000);
        INSERT INTO sales_payments(id, sale_order_id, method, amount) VALUES (62, 60, 'debt', 24000);
        INSERT INTO sales_returns(id, sale_order_id, total_amount, note) VALUES (63, 60, 12000, 'Hỏng');
        INSERT INTO sales_return_items(id, sale_return_id, sale_order_item_id, product_id, quantity, unit_price, line_total)
            VALUES (64, 63, 61, 41, 1, 12000, 12000);
        INSERT INTO debt_transactions(id, debtor_id, sale_order_id, sale_return_id, transaction_type, amount, balance_after)
            VALUES (77, 30, 60, NULL, 'sale', 24000, 24000), (79, 30, 60, 63, 'return', 12000, 12000);
        INSERT INTO sale_drafts(id, label) VALUES ('d-1', 'Đơn 1');
        INSERT INTO sale_draft_items(draft_id, product_id, quantity, unit_price) VALUES ('d-1', 40, 1, 300000000000);
        INSERT INTO inventory_movements(id, product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason)
            VALUES (501, 41, 'return', 5, 6, 1, 'Khách trả hàng');
    )sql"},
    {3, R"sql(
        INSERT INTO supplier_accounts(id, name, normalized_name, balance) VALUES (20, 'Nhà cung cấp A', 'nha cung cap a', 100000);
        INSERT INTO purchase_receipts(id, code, purchase_date, total, payment_status, supplier_account_id)
            VALUES (21, 'PN-000021', '2024-02-03', 100000, 'unpaid', 20);
        INSERT INTO purchase_receipt_items(id, purchase_receipt_id, product_id, product_name, product_code, unit_name, quantity, unit_cost, line_total)
            VALUES (22, 21, 41, 'Sữa chua', 'SC-41', 'Hộp', 10, 10000, 100000);
        INSERT INTO supplier_debt_transactions(id, supplier_account_id, purchase_receipt_id, transaction_type, amount, balance_after)
            VALUES (88, 20, 21, 'purchase', 100000, 100000);
    )sql"},
    {4, R"sql(
        UPDATE debtors SET note = 'Khách quen' WHERE id = 30;
        UPDATE supplier_accounts SET phone = '0281', note = 'Giao thứ hai' WHERE id = 20;
        INSERT INTO debt_transactions(id, debtor_id, transaction_type, amount, balance_after, note)
            VALUES (80, 30, 'manual_debt', 38000, 50000, 'Nợ cũ');
        INSERT INTO supplier_debt_transactions(id, supplier_account_id, transaction_type, amount, balance_after)
            VALUES (89, 20, 'adjustment_decrease', 1, 99999);
    )sql"},
    {5, R"sql(
        INSERT INTO expenses(id, amount, category, description) VALUES (9, 15000, 'utilities', 'Tiền điện');
        INSERT INTO backup_history(id, file_name, location, status, operation) VALUES (40, 'b.sqlite3', '/x/b.sqlite3', 'success', 'safety_backup');
    )sql"},
    {6, "UPDATE sales_order_items SET unit_cost = 1234 WHERE id = 61;"},
    {7, "UPDATE app_settings SET store_name = 'Tạp hóa Minh' WHERE id = 1;"},
    {8, "INSERT INTO product_conversion_units(product_id, position, unit_name, conversion_factor, sale_price) VALUES (41, 1, 'Két', 48, 500000);"},
};

// Applies the blocks up to and including the given version, so a file at version 3 gets blocks 1,
// 2 and 3. The file must already be at that version, because a block writes to tables and columns
// that earlier versions lack.
void insert_fixture_rows(std::filesystem::path const& file, int64_t version)
{
    for (auto const& rows : fixture_rows)
        if (rows.version <= version)
            exec_sql(file, rows.sql);
}

// Every column of every table, as its values read in row order.
using Snapshot = std::map<std::string, std::vector<std::string>>;

// Keys have the form table.column. An empty table still gives a key for each of its columns, with
// an empty list, so a lost column is noticed even where there were no rows.
Snapshot snapshot(std::filesystem::path const& file)
{
    Snapshot result;
    // The table in which SQLite keeps its AUTOINCREMENT counters is left out: it is bookkeeping,
    // not rows of the shop.
    for (std::string const& quoted : dump_rows(file,
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY name")) {
        // dump_rows gives text inside SQL quotes, so the first and last characters are cut off to
        // get the bare name for the next query.
        std::string table = quoted.substr(1, quoted.size() - 2);
        for (std::string const& column : dump_rows(file, "SELECT name FROM pragma_table_info('" + table + "')")) {
            std::string name = column.substr(1, column.size() - 2);
            // Rowid order makes two snapshots comparable value by value, also for a table such as
            // sale_drafts whose id is a text. A table created WITHOUT ROWID would make this query
            // fail.
            result[table + "." + name] = dump_rows(file, "SELECT \"" + name + "\" FROM \"" + table + "\" ORDER BY rowid");
        }
    }
    return result;
}

// The SQL text is part of each row, so two files match only if their objects were defined with the
// same wording. Sorting by type and name keeps the order of creation out of the comparison.
std::vector<std::string> schema_of(std::filesystem::path const& file)
{
    return dump_rows(file, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
}

class MigrationTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    // Built from folder, so it must stay declared after it: members are initialized in the order
    // of their declaration.
    std::filesystem::path file = folder.path() / "velm.sqlite3";
};

TEST_F(MigrationTest, NewFileIsBuiltSeededAndAtVersionNine)
{
    must(migrate_database(file));
    EXPECT_EQ(dump_rows(file, "SELECT version FROM schema_migrations ORDER BY version"),
        (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(query_int(file, "SELECT COUNT(*) FROM schema_migrations WHERE applied_at GLOB "
                              "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]Z'"),
        9);
    // The update time differs from run to run, so it is read back from the file and put into the
    // expected row. The other eleven columns are literals in table order, so a column added to
    // app_settings changes this expectation.
    EXPECT_EQ(dump_rows(file, "SELECT * FROM app_settings"),
        (std::vector<std::string>{"1|'Cửa hàng ABC'|''|''|''|'80'|''|''|''|''|NULL|'" +
            query_text(file, "SELECT updated_at FROM app_settings") + "'"}));
    EXPECT_EQ(query_int(file, "SELECT length(updated_at) FROM app_settings"), 23);  // local stamp, no zone
    EXPECT_EQ(query_int(file, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

TEST_F(MigrationTest, SecondRunChangesNothing)
{
    must(migrate_database(file));
    Snapshot before = snapshot(file);
    auto schema_before = schema_of(file);
    must(migrate_database(file));
    EXPECT_EQ(snapshot(file), before);
    EXPECT_EQ(schema_of(file), schema_before);
}

TEST_F(MigrationTest, EveryEarlierVersionUpgradesWithItsRowsKept)
{
    // The reference file has a folder of its own and goes through all nine steps in one call. Each
    // upgraded file must end with the same definitions, whatever version it started from.
    TempDataFolder fresh_folder;
    must(migrate_database(fresh_folder.path() / "fresh.sqlite3"));
    auto fresh_schema = schema_of(fresh_folder.path() / "fresh.sqlite3");

    for (int64_t version = 1; version <= 8; ++version) {
        SCOPED_TRACE("from version " + std::to_string(version));
        std::filesystem::path old_file = folder.path() / ("v" + std::to_string(version) + ".sqlite3");
        must(migrate_database_to(old_file, version));
        ASSERT_EQ(query_int(old_file, "SELECT MAX(version) FROM schema_migrations"), version);
        insert_fixture_rows(old_file, version);
        // Taken after the fixture rows went in, so it covers them as well as the seed.
        Snapshot before = snapshot(old_file);
        int64_t last_movement = query_int(old_file, "SELECT MAX(id) FROM inventory_movements");

        must(migrate_database(old_file));

        // Every value that existed is still there, in the same row order.
        Snapshot after = snapshot(old_file);
        // Only the old columns are walked. What later steps add is not compared here, but a column
        // or table that disappears fails.
        for (auto const& [column, values] : before) {
            SCOPED_TRACE(column);
            // Stops at a missing column, since after[column] on the next line would quietly create
            // an empty entry for it.
            ASSERT_TRUE(after.count(column));
            std::vector<std::string> kept = after[column];
            // Starting from version 3, the version list grows from 3 values to 9, and the copy is
            // cut back to the first 3 before it is compared.
            if (column.starts_with("schema_migrations."))
                kept.resize(values.size());  // later steps append their own rows
            EXPECT_EQ(kept, values);
        }
        EXPECT_EQ(schema_of(old_file), fresh_schema);
        Database db{old_file, folder.path(), folder.path()};
        EXPECT_FALSE(check_database_health(db).is_error());

        // Derived values of the steps that ran in this call.
        if (version >= 2) {  // the sale and the customer came with version 2
            // Before version 6 the order line had no cost, and the upgrade gives it 9000, the
            // latest_cost of product 41. From version 6 on the fixture has written 1234 itself,
            // and the upgrade must not overwrite it.
            EXPECT_EQ(query_int(old_file, "SELECT unit_cost FROM sales_order_items WHERE id = 61"), version < 6 ? 9000 : 1234);
                // Belongs in this branch because it refers to customer 30, who is missing from a
                // version 1 file.
                exec_sql(old_file, "INSERT INTO debt_transactions(debtor_id, transaction_type, amount, balance_after) "
                               "VALUES (30, 'adjustment_increase', 1, 50001)");
        }
        // Migration 8 turns the legacy unit of a product into a row at position 0, priced at
        // factor times sale price. Product 41 gives 24 * 12000 = 288000. Product 40 would give 24
        // * 300000000000 = 7200000000000 and is held at 1000000000000. At version 8 that step ran
        // before the fixture rows came in, so their legacy units are not converted and only the
        // fixture's own row is there. The filter on ids from 40 keeps the seeded products out.
        EXPECT_EQ(dump_rows(old_file, "SELECT product_id, position, unit_name, conversion_factor, sale_price "
                                      "FROM product_conversion_units WHERE product_id >= 40 ORDER BY product_id, position"),
            (version < 8 ? std::vector<std::string>{"40|0|'Kiện'|24|1000000000000", "41|0|'Lốc'|24|288000"}
                         : std::vector<std::string>{"41|1|'Két'|48|500000"}));
        // Files from before version 7 get the default name, while a name the shop has already set
        // must stay.
        EXPECT_EQ(query_text(old_file, "SELECT store_name FROM app_settings"), version < 7 ? "Cửa hàng ABC" : "Tạp hóa Minh");

        // The rebuilt tables accept what only the final forms allow, and ids go on after the copied ones.
        exec_sql(old_file, "INSERT INTO backup_history(file_name, location, status, operation) VALUES ('u', '/u', 'success', 'before_update')");
        exec_sql(old_file, "INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason) "
                           "VALUES (41, 'return', 6, 7, 1, 'x')");
        // Exactly one movement was added since last_movement was read, so with 501 as the highest
        // id the new row must be 502.
        EXPECT_EQ(query_int(old_file, "SELECT MAX(id) FROM inventory_movements"), last_movement + 1);
    }
}

TEST_F(MigrationTest, SeededLegacyConversionUnitsBecomeRowsWithTheirPrice)
{
    must(migrate_database(file));
    // Ten of the twelve seeded products carry a legacy unit, and each gives one row.
    EXPECT_EQ(count_rows(file, "product_conversion_units"), 10);
    // The price is again the factor times the price of a single piece: 96000 for 24 pieces is 4000
    // each, and 48000 for 4 is 12000 each.
    EXPECT_EQ(dump_rows(file, "SELECT product_id, position, unit_name, conversion_factor, sale_price FROM product_conversion_units "
                              "WHERE product_id IN (1, 5, 6, 12) ORDER BY product_id"),
        (std::vector<std::string>{"1|0|'Thùng'|24|96000", "5|0|'Lốc'|4|48000", "6|0|'Thùng'|12|780000", "12|0|'Thùng'|20|520000"}));
}

TEST_F(MigrationTest, NewerFileIsRefusedUntouched)
{
    must(migrate_database(file));
    // Jumps over 10 and 11, which shows that the highest version in the file decides and is the
    // one named in the message. The snapshot below is taken with this row in place.
    exec_sql(file, "INSERT INTO schema_migrations(version) VALUES (12)");
    Snapshot before = snapshot(file);
    auto result = migrate_database(file);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), conflict("Dữ liệu được tạo bởi phiên bản mới hơn (schema 12). "
                                       "Hãy cài đúng phiên bản VELM Compact trước khi tiếp tục."));
    EXPECT_EQ(snapshot(file), before);
}

TEST_F(MigrationTest, FailingStepRollsBackEveryStepOfTheCall)
{
    // A legacy factor that the conversion-unit table refuses stops migration 8.
    must(migrate_database_to(file, 7));
    // The products table takes the factor 1000001, so the row goes in here and is refused only
    // when migration 8 copies it.
    exec_sql(file, "INSERT INTO products(name, code, sale_price, unit_name, conversion_unit, conversion_factor) "
                   "VALUES ('Hạt', 'H-1', 10, 'Gói', 'Bao', 1000001)");
    exec_sql(file, "DELETE FROM schema_migrations WHERE version > 5");  // so that 6 and 7 run again in the same call
    // Takes back what migrations 6 and 7 had built. Left in place, the table and the column would
    // stop those steps when they run again, and the call would fail before it reached migration 8.
    exec_sql(file, "DROP TABLE app_settings");
    exec_sql(file, "ALTER TABLE sales_order_items DROP COLUMN unit_cost");
    Snapshot before = snapshot(file);
    auto schema_before = schema_of(file);

    auto result = migrate_database(file);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    // Only a part of the message is compared. It shows that the failure came from the constraint
    // and not from one of the repeated steps.
    EXPECT_NE(result.error().message.find("CHECK constraint failed"), std::string::npos) << result.error().message;
    // Steps 6 and 7 succeeded within the call, yet their version rows must be gone too: the whole
    // call is one unit, not each step.
    EXPECT_EQ(query_int(file, "SELECT MAX(version) FROM schema_migrations"), 5);
    EXPECT_EQ(schema_of(file), schema_before);
    EXPECT_EQ(snapshot(file), before);
}

TEST_F(MigrationTest, ForeignFileWithoutVersionRowsIsRefusedUntouched)
{
    // With no version recorded, the migration starts at step 1 and meets a table of the same name.
    exec_sql(file, "CREATE TABLE units (name TEXT)");
    auto result = migrate_database(file);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    // The refused statement is migration 1's first, quoted whole, with the
    // offset of the table's name in it.
    std::string_view const script = migration_scripts[0];
    size_t const start = script.find("CREATE TABLE units");
    // The length runs from the start of the statement through the closing ");", which is what the
    // + 2 adds. In the message, offset 13 is the length of "CREATE TABLE ", so it points at the
    // first letter of the table's name.
    std::string const statement(script.substr(start, script.find(");", start) + 2 - start));
    EXPECT_EQ(result.error().message, "table units already exists in " + statement + " at offset 13");
    // Not even the table that records versions may remain in the refused file.
    EXPECT_EQ(dump_rows(file, "SELECT name FROM sqlite_master ORDER BY name"), (std::vector<std::string>{"'units'"}));
}

TEST_F(MigrationTest, SeedRunsOnlyWhenTheFileHadNoVersion)
{
    must(migrate_database_to(file, 1));
    ASSERT_EQ(count_rows(file, "products"), 12);
    // Children go first: movements refer to products, and products refer to units.
    exec_sql(file, "DELETE FROM inventory_movements; DELETE FROM products; DELETE FROM units;");
    // The file is at version 1, so the remaining steps run but the seed does not. A shop that
    // deleted the sample products must not get them back with an update.
    must(migrate_database(file));
    EXPECT_EQ(count_rows(file, "units"), 0);
    EXPECT_EQ(count_rows(file, "products"), 0);
    EXPECT_EQ(count_rows(file, "inventory_movements"), 0);
}

}
