/*
 * Damages a freshly migrated database in one way after another and compares the whole error that
 * check_database_health returns, kind and text. Several cases carry more than one fault and so fix
 * which is reported first. The damage is done through the file's path, by SQL or by writing bytes,
 * and the check then opens the file itself. Other tests cover a sound file, a file that is no
 * database, and that the check leaves the schema as it was.
 */
#include "db/health.h"

#include "db/migrations.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// Swaps the first two cell pointers of a table's root page, so that its row
// ids are out of order: damage that only a structural check sees.
void swap_first_two_rows_on_disk(std::filesystem::path const& file, std::string const& table)
{
    int64_t root = query_int(file, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'");
    int64_t page_size = query_int(file, "PRAGMA page_size");
    // Moves the logged pages into the main file and empties the log. Otherwise the page on disk
    // could be out of date, and a newer copy in the log would hide the bytes changed here.
    exec_sql(file, "PRAGMA wal_checkpoint(TRUNCATE)");
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    // Pages count from 1, so with pages of 4,096 bytes page 5 starts at 4 * 4096 = 16384 and its
    // cell pointers at 16392. This holds only while the root is a leaf, as an inner page has a
    // 12-byte header, and for a page other than the first, which begins with the file's own
    // header.
    std::streamoff cells = (root - 1) * page_size + 8;  // a leaf page's header is 8 bytes
    char pointers[4];
    stream.seekg(cells);
    stream.read(pointers, 4);
    // A cell pointer is two bytes, so whole pairs change places; the rows themselves stay where
    // they are.
    char swapped[4] = {pointers[2], pointers[3], pointers[0], pointers[1]};
    // The read has moved the position on by four bytes, and a file stream needs a seek between
    // reading and writing in any case.
    stream.seekp(cells);
    stream.write(swapped, 4);
}

class HealthTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    // Only paths: no file exists until a test migrates or writes one.
    Database db{folder.path() / "velm.sqlite3", folder.path(), folder.path()};
};

TEST_F(HealthTest, FreshDatabasePasses)
{
    must(migrate_database(db.database_path));
    must(check_database_health(db));
}

TEST_F(HealthTest, EachProblemIsReportedWithItsMessage)
{
    struct Case {
        char const* label;
        std::function<void(std::filesystem::path const&)> damage;
        AppError expected;
    };
    // The order of the checks is part of the contract: a wrong version is named before a missing
    // table. The dropped sale_drafts is named though backup_history went first, so the order of
    // dropping does not decide.
    Case const cases[] = {
        {"damaged page", [](auto const& file) { swap_first_two_rows_on_disk(file, "products"); },
            validation("Dữ liệu ứng dụng không vượt qua kiểm tra an toàn.")},
        {"older version", [](auto const& file) { exec_sql(file, "DELETE FROM schema_migrations WHERE version = 9"); },
            conflict("Phiên bản dữ liệu 8 không tương thích với ứng dụng này.")},
        {"empty version table", [](auto const& file) { exec_sql(file, "DELETE FROM schema_migrations"); },
            conflict("Phiên bản dữ liệu 0 không tương thích với ứng dụng này.")},
        {"version and table both wrong: the version is named",
            [](auto const& file) { exec_sql(file, "DROP TABLE software_update_history; INSERT INTO schema_migrations(version) VALUES (10)"); },
            conflict("Phiên bản dữ liệu 10 không tương thích với ứng dụng này.")},
        {"missing table", [](auto const& file) { exec_sql(file, "DROP TABLE software_update_history"); },
            validation("Dữ liệu ứng dụng thiếu bảng bắt buộc: software_update_history.")},
        {"two missing tables: the first is named",
            [](auto const& file) { exec_sql(file, "DROP TABLE backup_history; DROP TABLE sale_draft_items; DROP TABLE sale_drafts"); },
            validation("Dữ liệu ứng dụng thiếu bảng bắt buộc: sale_drafts.")},
        {"broken reference",
            [](auto const& file) {
                // Product 999 does not exist, so an insert with foreign keys enforced would be
                // refused. The draft is added first, which leaves the product as the only broken
                // reference.
                exec_sql_unchecked(file, "INSERT INTO sale_drafts(id, label) VALUES ('d', 'Đơn 1');"
                                         "INSERT INTO sale_draft_items(draft_id, product_id, quantity, unit_price) VALUES ('d', 999, 1, 1)");
            },
            validation("Dữ liệu có liên kết không hợp lệ sau khi nâng cấp.")},
        {"settings row missing", [](auto const& file) { exec_sql(file, "DELETE FROM app_settings"); },
            internal("Query returned no rows")},
    };
    for (auto const& [label, damage, expected] : cases) {
        SCOPED_TRACE(label);
        // Each case starts from a new file, so damage does not add up. In the first round there is
        // nothing to remove, which is no error.
        std::filesystem::remove(db.database_path);
        must(migrate_database(db.database_path));
        damage(db.database_path);
        auto result = check_database_health(db);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), expected);
    }
}

TEST_F(HealthTest, FileThatIsNoDatabaseFailsAtOpening)
{
    // Two pages' worth of text without SQLite's header; the message expected below is SQLite's
    // own.
    std::ofstream(db.database_path) << std::string(8192, 'x');
    auto result = check_database_health(db);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal("file is not a database"));
}

TEST_F(HealthTest, ChangesNothing)
{
    must(migrate_database(db.database_path));
    // A fault the check could be tempted to mend: were the table created again, the two dumps of
    // the schema would differ.
    exec_sql(db, "DROP TABLE software_update_history");
    auto before = dump_rows(db.database_path, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
    ASSERT_TRUE(check_database_health(db).is_error());
    EXPECT_EQ(dump_rows(db.database_path, "SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
}

}
