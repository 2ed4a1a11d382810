// Backups: the copy, its verification, its history row, and the rules of the
// update-preparation flag.
#include "today/backup_files.h"

#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

std::set<std::string> files_in(fs::path const& dir)
{
    // A folder that does not exist counts as empty; the iterator alone would throw on it.
    std::set<std::string> names;
    if (fs::exists(dir))
        for (auto const& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
    return names;
}

}

class BackupFilesTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
};

TEST_F(BackupFilesTest, WritesAVerifiedNamedCopyAndItsHistoryRow)
{
    // A recognisable row, read back from the copy below to show that the copy holds the data and
    // not just the tables.
    exec_sql(db, "INSERT INTO expenses (amount, category, description) VALUES (1234, 'rent', 'thuê')");
    BackupRecord first = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    BackupRecord second = must(create_backup(db, BackupOperation::Backup, std::nullopt));

    // regex_match has to cover the whole name, so a leftover suffix such as .tmp would fail it, as
    // would upper-case hex digits.
    std::regex name(R"(velm-sao-luu-\d{8}-\d{6}-[0-9a-f]{8}\.sqlite3)");
    EXPECT_TRUE(std::regex_match(first.file_name, name)) << first.file_name;
    EXPECT_NE(first.file_name, second.file_name);  // same second, other identifier
    EXPECT_EQ(first.location, (db.backups_dir / first.file_name).string());
    EXPECT_EQ(first.status, "success");
    EXPECT_EQ(first.operation, "backup");
    EXPECT_EQ(first.error_message, "");
    EXPECT_TRUE(std::regex_match(first.created_at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})"))) << first.created_at;

    must(verify_backup_file(first.location));
    EXPECT_EQ(query_int_as_another_tool(fs::path(first.location), "SELECT amount FROM expenses"), 1234);
    // Checked after the copy has been opened twice, so it also shows that neither verification nor
    // the other reader left side files in the folder.
    EXPECT_EQ(files_in(db.backups_dir), (std::set<std::string> {first.file_name, second.file_name}));

    // The limit of 100 is above the two rows and returns both; the limit of 1 further down cuts
    // the list.
    Connection conn = must(open_connection(db.database_path));
    auto listed = must(list_backups(conn, 100));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, second.id);  // newest first
    EXPECT_EQ(listed[1].file_name, first.file_name);
    EXPECT_EQ(must(list_backups(conn, 1)).size(), 1u);
}

// Only a before-update backup with its versions gets them into the name. Without versions it falls
// back to the prefix of a plain backup, which a restore gets as well.
TEST_F(BackupFilesTest, PrefixesByOperation)
{
    EXPECT_EQ(backup_file_prefix(BackupOperation::SafetyBackup, std::nullopt), "velm-truoc-phuc-hoi");
    EXPECT_EQ(backup_file_prefix(BackupOperation::BeforeUpdate, BackupVersions {"0.1.5", "0.2.0"}), "velm-truoc-cap-nhat-0.1.5-sang-0.2.0");
    EXPECT_EQ(backup_file_prefix(BackupOperation::BeforeUpdate, std::nullopt), "velm-sao-luu");
    EXPECT_EQ(backup_file_prefix(BackupOperation::Restore, std::nullopt), "velm-sao-luu");
}

TEST_F(BackupFilesTest, UpdatePreparationFlagRefusesUserBackupsButNotTheUpdatesOwn)
{
    // From here on the flag is set for all that follows in this test, including the update's own
    // backup at the end.
    db.update_preparing->store(true);
    for (BackupOperation operation : {BackupOperation::Backup, BackupOperation::SafetyBackup}) {
        SCOPED_TRACE(backup_operation_word(operation));
        // Counted anew in each pass, since the copy of the pass before is still there: the folder
        // goes from 0 to 1 and then from 1 to 2 files.
        auto before = files_in(db.backups_dir).size();
        auto refused = create_backup(db, operation, std::nullopt);
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error(), conflict(db_messages::update_in_progress));
        EXPECT_EQ(files_in(db.backups_dir).size(), before + 1);  // the verified copy stays, unrecorded
    }
    // Two verified files now lie in the folder without a row: the refusal comes when the row is to
    // be written, after the copy was made.
    EXPECT_EQ(count_rows(db, "backup_history"), 0);

    BackupRecord update = must(create_backup(db, BackupOperation::BeforeUpdate, BackupVersions {"0.1.5", "0.2.0"}));
    EXPECT_EQ(update.operation, "before_update");
    // rfind with position 0 can match only at the start, so this reads as "starts with". The date
    // and identifier that follow vary.
    EXPECT_EQ(update.file_name.rfind("velm-truoc-cap-nhat-0.1.5-sang-0.2.0-", 0), 0u) << update.file_name;
    EXPECT_EQ(count_rows(db, "backup_history"), 1);
}

TEST_F(BackupFilesTest, AFailedWriteLeavesAFailedRowAndNoFile)
{
    // A plain file where the folder should be: VACUUM INTO cannot write.
    fs::remove_all(db.backups_dir);
    // The folder has to be removed first, as a file cannot be opened over a directory. The unnamed
    // stream closes at once, so the file exists before the backup is tried.
    std::ofstream(db.backups_dir) << "x";

    // Captures the log line the failed backup writes to stderr. GetCapturedStderr must end this
    // capture before the next one below can begin.
    testing::internal::CaptureStderr();
    auto failed = create_backup(db, BackupOperation::Backup, std::nullopt);
    std::string stderr_text = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(failed.is_error());
    // The caller gets one fixed message, also stored in the failed row, while the internal error
    // goes to stderr only.
    EXPECT_EQ(failed.error(), validation(backup_messages::backup_write_failed));
    EXPECT_EQ(stderr_text.rfind("Backup failed: Internal(", 0), 0u) << stderr_text;
    EXPECT_EQ(stderr_text.back(), '\n');
    EXPECT_EQ(query_text(db.database_path, "SELECT status || '|' || operation || '|' || error_message FROM backup_history"),
              std::string("failed|backup|") + backup_messages::backup_write_failed);

    // With the flag set no row is written, except for the update's own backup.
    db.update_preparing->store(true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(create_backup(db, BackupOperation::Backup, std::nullopt).is_error());
    EXPECT_TRUE(create_backup(db, BackupOperation::BeforeUpdate, BackupVersions {"0.1.5", "0.2.0"}).is_error());
    testing::internal::GetCapturedStderr();
    // One row from the failure before the flag was set and one from the update's own backup; the
    // user backup tried in between left none.
    EXPECT_EQ(count_rows(db, "backup_history"), 2);
    EXPECT_EQ(query_text(db.database_path, "SELECT operation FROM backup_history ORDER BY id DESC LIMIT 1"), "before_update");
}

// SQLite's file layer takes paths of at most 512 bytes, so a location too
// long for the column never gets written: the write fails, and its failed row
// breaks the column limit too and is dropped.
TEST_F(BackupFilesTest, ALocationBeyondTheColumnLimitFailsAsAWriteWithoutARow)
{
    // Five names of 200 bytes, each with its separator, add 1005 bytes to the path. The folders
    // themselves can be created, so it is the write of the copy that fails.
    fs::path deep = folder.path() / "deep";
    for (int i = 0; i < 5; ++i)
        deep /= std::string(200, char('a' + i));
    fs::create_directories(deep);
    // The copy keeps the same database path and differs only in its backups folder, so the row
    // count taken through `db` below also covers what was done through `far`.
    Database far = db;
    far.backups_dir = deep;
    testing::internal::CaptureStderr();
    auto failed = create_backup(far, BackupOperation::Backup, std::nullopt);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error(), validation(backup_messages::backup_write_failed));
    EXPECT_TRUE(files_in(deep).empty());
    EXPECT_EQ(count_rows(db, "backup_history"), 0);
}

TEST_F(BackupFilesTest, VerificationNamesWhatIsWrongWithTheFile)
{
    EXPECT_EQ(verify_backup_file(folder.path() / "missing.sqlite3").error(), validation(backup_messages::backup_unreadable));
    // SQLite creates a missing file when it opens one by default; verification must open it in a
    // way that does not.
    EXPECT_FALSE(fs::exists(folder.path() / "missing.sqlite3"));  // never created

    fs::path garbage = folder.path() / "garbage.sqlite3";
    // This file can be opened but does not begin with SQLite's header, so it gets the message for
    // a failed check and not the one for an unreadable file.
    std::ofstream(garbage) << std::string(4096, 'z');
    EXPECT_EQ(verify_backup_file(garbage).error(), validation(backup_messages::backup_check_failed));

    fs::path foreign = folder.path() / "foreign.sqlite3";
    // A sound database that even has tables with these three names is still refused, so the names
    // alone do not make a file ours.
    exec_sql(foreign, "CREATE TABLE products (id INTEGER); CREATE TABLE sales_orders (id INTEGER); CREATE TABLE schema_migrations (v INTEGER)");
    EXPECT_EQ(verify_backup_file(foreign).error(), validation(backup_messages::backup_not_ours));

    // The counterpart to the refusals: the live database passes the same checks.
    must(verify_backup_file(db.database_path));
}

// The copy is aimed at the folder's real bytes; only the shown location
// carries U+FFFD for them.
TEST(BackupFilesPath, AFolderWhoseNameIsNotUtf8IsBackedUp)
{
    TempDataFolder folder;
    // 0xFF and 0xFE never occur in UTF-8, and 0xE1 would need two continuation bytes where a plain
    // "u" follows. These are three bad bytes, so three replacement characters are expected in the
    // location.
    Database db = must(init_database(folder.path() / "d\xFF\xFEli\xE1u"));
    BackupRecord made = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    EXPECT_TRUE(fs::exists(db.backups_dir / made.file_name));
    EXPECT_NE(made.location.find("d\xEF\xBF\xBD\xEF\xBF\xBDli\xEF\xBF\xBD" "u"), std::string::npos) << made.location;
    // The shown location names no real file, so code that needs the copy has to join backups_dir
    // and the file name.
    EXPECT_FALSE(fs::exists(fs::path(made.location)));
    must(verify_backup_file(db.backups_dir / made.file_name));
}

TEST_F(BackupFilesTest, NoTemporaryCopyStaysBehind)
{
    BackupRecord made = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    // The folder holds exactly the named copy once create_backup has returned, whatever name was
    // used while writing.
    EXPECT_EQ(files_in(db.backups_dir), (std::set<std::string> {made.file_name}));
}
