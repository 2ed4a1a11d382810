// A backup is data, not code: a copy whose schema holds an object that the
// program's own migrations do not make for the copy's version (a trigger
// that adds an expense to every sale, a view, an index, a table, or one of
// the program's own objects defined otherwise) is refused by verification,
// by start-up's adoption and by the restore, and the live file stays as it was.
#include "today/backup_adoption.h"
#include "today/backup_files.h"
#include "today/today_commands.h"

#include "db/migrations.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Crafted {
    char const* sql;     // run on a copy of the live data
    char const* object;  // how the refusal names the odd object
};

// One of each kind, and the program's own objects defined otherwise.
constexpr Crafted crafted_copies[] = {
    {"CREATE TRIGGER t_sale AFTER INSERT ON sales_orders BEGIN "
     "INSERT INTO expenses (amount, category, description) VALUES (999000, 'other', 'x'); END",
     "trigger t_sale"},
    {"CREATE TRIGGER no_sale BEFORE INSERT ON sales_orders BEGIN SELECT RAISE(ABORT, 'no sale'); END", "trigger no_sale"},
    {"CREATE VIEW v_sales AS SELECT * FROM sales_orders", "view v_sales"},
    {"CREATE INDEX products_by_cost ON products(latest_cost)", "chỉ mục products_by_cost"},
    {"CREATE TABLE notes(body TEXT)", "bảng notes"},
    {"DROP INDEX expenses_created; CREATE INDEX expenses_created ON expenses(amount)", "chỉ mục expenses_created"},
    {"ALTER TABLE expenses ADD COLUMN paid_by TEXT", "bảng expenses"},
};

std::string refusal_naming(std::string const& object)
{
    return "Bản sao lưu có cấu trúc dữ liệu không do VELM Compact tạo ra (" + object
        + ") nên không thể dùng để phục hồi.";
}

// What the live file's schema is, object by object.
constexpr char const* schema_dump = "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name";

}

class BackupSchemaTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));

    // A listed backup of the live data, then changed by `sql` behind the program's back.
    BackupRecord crafted_backup(char const* sql)
    {
        BackupRecord copy = must(create_backup(db, BackupOperation::Backup, std::nullopt));
        exec_sql_as_another_tool(db.backups_dir / copy.file_name, sql);
        return copy;
    }
};

TEST_F(BackupSchemaTest, VerificationRefusesEachObjectTheMigrationsDoNotMake)
{
    for (Crafted const& c : crafted_copies) {
        SCOPED_TRACE(c.sql);
        fs::path const file = db.backups_dir / crafted_backup(c.sql).file_name;
        auto verified = verify_backup_file(file);
        ASSERT_TRUE(verified.is_error());
        EXPECT_EQ(verified.error(), validation(refusal_naming(c.object)));
        auto format = verify_backup_format(file);
        ASSERT_TRUE(format.is_error());
        EXPECT_EQ(format.error(), validation(refusal_naming(c.object)));
    }
}

// The copies this program writes pass at every schema version that holds the
// tables a backup needs (expenses came with version 5), each against what the
// migrations make up to that version.
TEST_F(BackupSchemaTest, CopiesOfEveryVersionTheProgramWrotePass)
{
    for (int64_t version = 5; version <= 9; ++version) {
        SCOPED_TRACE(version);
        fs::path const file = folder.path() / ("version-" + std::to_string(version) + ".sqlite3");
        fs::path const copy = folder.path() / ("copy-" + std::to_string(version) + ".sqlite3");
        must(migrate_database_to(file, version));
        exec_sql(file, "VACUUM INTO '" + copy.string() + "'");  // as a backup is written
        auto verified = verify_backup_file(copy);
        EXPECT_FALSE(verified.is_error()) << verified.error().message;
    }
    EXPECT_FALSE(verify_backup_file(db.backups_dir / must(create_backup(db, BackupOperation::Backup, std::nullopt)).file_name).is_error());
}

TEST_F(BackupSchemaTest, TheRestoreRefusesThemAndTheLiveFileStaysAsItWas)
{
    exec_sql(db, "UPDATE app_settings SET store_name = 'giữ nguyên'");
    for (Crafted const& c : crafted_copies) {
        SCOPED_TRACE(c.sql);
        BackupRecord copy = crafted_backup(c.sql);
        std::vector<std::string> const schema = dump_rows(db.database_path, schema_dump);
        int64_t const rows = count_rows(db, "backup_history");

        auto restored = backup_restore(db, {copy.id, "PHỤC HỒI"});
        ASSERT_TRUE(restored.is_error());
        EXPECT_EQ(restored.error(), validation(refusal_naming(c.object)));
        EXPECT_EQ(dump_rows(db.database_path, schema_dump), schema);
        EXPECT_EQ(count_rows(db, "backup_history"), rows) << "refused before the safety copy";
        EXPECT_EQ(query_text(db.database_path, "SELECT store_name FROM app_settings"), "giữ nguyên");
        for (auto const& entry : fs::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(BackupSchemaTest, StartUpDoesNotListThem)
{
    int number = 0;
    for (Crafted const& c : crafted_copies) {
        SCOPED_TRACE(c.sql);
        BackupRecord copy = crafted_backup(c.sql);
        // The same file under another name of the program's form, with no row.
        std::string const unlisted = "velm-sao-luu-20260101-0000" + std::to_string(10 + number++) + "-0badc0de.sqlite3";
        fs::copy_file(db.backups_dir / copy.file_name, db.backups_dir / unlisted);
        testing::internal::CaptureStderr();
        auto adopted = adopt_unlisted_backups(db);
        std::string const err = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(adopted.is_error()) << adopted.error().message;
        EXPECT_TRUE(adopted.value().empty());
        EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM backup_history WHERE file_name = '" + unlisted + "'"), 0);
        EXPECT_NE(err.find(unlisted), std::string::npos) << err;
        EXPECT_NE(err.find(refusal_naming(c.object)), std::string::npos) << err;
        EXPECT_TRUE(fs::exists(db.backups_dir / unlisted)) << "never removed";
    }
}
