// The restore: its checks, the confinement of the chosen file, the swap
// with the history carried over, and the files the health check refuses.
#include "today/today_commands.h"
#include "today/today_messages.h"

#include "db/migrations.h"
#include "lib/test_seam.h"
#include "support/db_helpers.h"
#include "support/ledger_checks.h"
#include "support/update_flag.h"
#include "support/temp_folder.h"
#include "today/backup_files.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

namespace {

// Expects an existing folder: the iterator throws on a missing one.
std::set<std::string> files_in(fs::path const& dir)
{
    std::set<std::string> names;
    for (auto const& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Spelled with precomposed letters. The comparison is by these bytes, which is why the decomposed
// spelling in the test below is refused although it looks the same.
constexpr char const* confirmed = "PHỤC HỒI";

}

// The tests tell data sets apart by the shop name: they set a marker, make a backup, change the
// marker, restore, and see which one is live. TearDown checks the books after every test, so a
// refused restore must leave consistent data just as a completed one must.
class RestoreTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    void TearDown() override { expect_books_consistent(db); }

    // The text is pasted into the SQL as it is, so it must not contain a single quote.
    void set_marker(std::string const& text) { exec_sql(db, "UPDATE app_settings SET store_name = '" + text + "'"); }
    std::string marker() const { return query_text(db.database_path, "SELECT store_name FROM app_settings"); }

    // A history row for a file placed in the backups folder by the test.
    int64_t register_backup(std::string const& file_name, std::string const& location = "")
    {
        // Writes the row only; the file may be missing or lie elsewhere, which the refusal tests
        // use. Without a location the row gets the path inside the backups folder.
        exec_sql(db, "INSERT INTO backup_history(file_name, location, status, operation) VALUES ('" + file_name + "', '"
                         + (location.empty() ? (db.backups_dir / file_name).string() : location) + "', 'success', 'backup')");
        return query_int(db, "SELECT MAX(id) FROM backup_history");
    }

    // A copy of the live data under a name of the backups folder, changed by
    // `sql` as another tool would (foreign keys off, the copy stays one file).
    std::string crafted_backup(std::string const& name, std::string const& sql)
    {
        // create_backup also writes a row under the original name, and the rename leaves that row
        // without a file. The caller therefore has to register the new name and restore by that
        // id.
        BackupRecord copy = must(create_backup(db, BackupOperation::Backup, std::nullopt));
        fs::rename(db.backups_dir / copy.file_name, db.backups_dir / name);
        // The change comes after create_backup has verified the copy, so only the restore's own
        // checks can notice it.
        exec_sql_as_another_tool(db.backups_dir / name, sql);
        return name;
    }

    Result<BackupRecord> restore(int64_t id, std::string confirmation = confirmed) { return backup_restore(db, {id, confirmation}); }

    // No working copy and no set-aside name beside the database.
    void expect_no_restore_files()
    {
        // Looks at the data folder, where the swap takes place, not into the backups folder.
        for (std::string const& name : files_in(folder.path()))
            EXPECT_TRUE(name.find(".tmp") == std::string::npos) << name;
    }
};

TEST_F(RestoreTest, TheConfirmationMustBeTheExactWords)
{
    // No row has id 999, so no case restores anything and the error tells which check answered:
    // "not found" means the words were accepted. Spaces and line breaks around the words are
    // ignored, a doubled space between them is not. Id 0 gets the confirmation message even with
    // the right words.
    struct Case {
        char const* text;
        int64_t id;
        bool accepted;
    } const cases[] = {
        {" \n PHỤC HỒI \t", 999, true},  // accepted: the look-up answers
        {"PHỤC HỒI", 0, false},
        {"phục hồi", 999, false},
        {"PHU\xCC\xA3" "C HO\xCC\x82\xCC\x80I", 999, false},  // decomposed
        {"PHỤC  HỒI", 999, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        auto answer = restore(c.id, c.text);
        ASSERT_TRUE(answer.is_error());
        EXPECT_EQ(answer.error(), c.accepted ? not_found(today_messages::restore_backup_not_found) : validation(today_messages::restore_confirmation_required));
    }
}

TEST_F(RestoreTest, OnlySuccessfulBackupRowsAreRestorable)
{
    // In a new database the failed backup gets id 1 and the restore row below gets id 2; id 3 does
    // not exist. All three must give the same answer.
    must(record_backup_failure(db.database_path, "f.sqlite3", "/f.sqlite3", BackupOperation::Backup, "lỗi"));
    exec_sql(db, "INSERT INTO backup_history(file_name, location, status, operation) VALUES ('r.sqlite3', '/r', 'success', 'restore')");
    for (int64_t id : {1, 2, 3})
        EXPECT_EQ(restore(id).error(), not_found(today_messages::restore_backup_not_found)) << id;
}

TEST_F(RestoreTest, TheChosenFileMustLieInTheBackupsFolder)
{
    BackupRecord real = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    // A copy of a good backup, so its contents give no reason to refuse it and only its place can.
    fs::copy_file(db.backups_dir / real.file_name, folder.path() / "outside.sqlite3");
    fs::create_symlink(folder.path() / "outside.sqlite3", db.backups_dir / "link.sqlite3");
    // The absolute name matters because joining an absolute path to a folder with / discards the
    // folder. The link lies in the folder by name, but its target does not, so the check has to
    // follow links.
    struct Case {
        std::string file_name;
        char const* message;
    } const cases[] = {
        {"../outside.sqlite3", today_messages::restore_file_outside},
        {(folder.path() / "outside.sqlite3").string(), today_messages::restore_file_outside},
        {"link.sqlite3", today_messages::restore_file_outside},
        {"gone.sqlite3", today_messages::restore_file_missing},
    };
    std::string before = marker();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file_name);
        EXPECT_EQ(restore(register_backup(c.file_name)).error(), validation(c.message));
    }
    // Removed only now, as the cases above need the folder. The row of the real backup is still
    // there, so the look-up succeeds and the missing folder is what gets reported.
    fs::remove_all(db.backups_dir);
    EXPECT_EQ(restore(real.id).error(), validation(today_messages::restore_folder_missing));
    EXPECT_EQ(marker(), before);
    // The real backup and the four registered rows make 5; a safety copy would have added a sixth.
    EXPECT_EQ(count_rows(db, "backup_history"), 5);  // no safety copy was made
}

TEST_F(RestoreTest, RestoresTheChosenDataAndCarriesTheHistory)
{
    set_marker("trước");
    BackupRecord chosen = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    set_marker("sau");
    // Made after the chosen backup, so the chosen file cannot contain this row. It can appear
    // after the restore only if the history is carried over from the replaced database.
    BackupRecord later = must(create_backup(db, BackupOperation::Backup, std::nullopt));

    BackupRecord restored = must(restore(chosen.id));
    EXPECT_EQ(restored.operation, "restore");
    EXPECT_EQ(restored.status, "success");
    EXPECT_EQ(restored.file_name, chosen.file_name);
    EXPECT_EQ(restored.location, chosen.location);
    EXPECT_EQ(marker(), "trước");

    // Ordered by time and then id, so rows written within the same millisecond still come in a
    // fixed order.
    auto rows = dump_rows(db.database_path, "SELECT file_name, operation FROM backup_history ORDER BY created_at, id");
    ASSERT_EQ(rows.size(), 4u);  // the chosen row once, the later backup, the safety copy, the restore
    EXPECT_EQ(rows[0], "'" + chosen.file_name + "'|'backup'");
    EXPECT_EQ(rows[1], "'" + later.file_name + "'|'backup'");
    EXPECT_NE(rows[2].find("velm-truoc-phuc-hoi-"), std::string::npos);
    EXPECT_EQ(rows[3], "'" + chosen.file_name + "'|'restore'");
    // The returned id must be valid in the restored database, not in the one that was replaced.
    EXPECT_EQ(query_int(db, "SELECT id FROM backup_history WHERE operation = 'restore'"), restored.id);

    // The replaced data can itself be restored from the safety copy.
    int64_t safety = query_int(db, "SELECT id FROM backup_history WHERE operation = 'safety_backup'");
    // The safety copy's row has to be carried over as well, or there would be no id to restore it
    // by.
    must(restore(safety));
    EXPECT_EQ(marker(), "sau");
    expect_no_restore_files();
    EXPECT_FALSE(fs::exists(db.database_path.string() + "-wal") && fs::file_size(db.database_path.string() + "-wal") > 0);
}

TEST_F(RestoreTest, TheSafetyCopysRowIsCarriedBesideTheNewestOthersWhenTheClockRanAhead)
{
    set_marker("trước");
    BackupRecord chosen = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    set_marker("sau");
    // 500 rows stamped after today: each would outrank the safety copy's.
    exec_sql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                 "INSERT INTO backup_history(file_name, location, status, operation, created_at) "
                 "SELECT 'velm-sao-luu-20990101-000000-' || printf('%08x', i) || '.sqlite3', 'future-' || i, 'success', 'backup', "
                 "strftime('%Y-%m-%dT%H:%M:%f', '2099-01-01', '+' || i || ' seconds') FROM n");

    must(restore(chosen.id));
    EXPECT_EQ(marker(), "trước");
    // The 499 rows left of the 500 and the safety copy's row make 500 together. By date alone the
    // safety copy would have been dropped, being older than every one of them. Row 1 is stamped
    // one second into 2099, the earliest, so it is the one that goes.
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM backup_history WHERE location LIKE 'future-%'"), 499);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM backup_history WHERE location = 'future-1'"), 0);  // the oldest of them gave way
    int64_t safety = query_int(db, "SELECT COUNT(*) FROM backup_history WHERE operation = 'safety_backup'");
    ASSERT_EQ(safety, 1);
    // The carried row must also be usable: it leads back to the data that was replaced.
    must(restore(query_int(db, "SELECT id FROM backup_history WHERE operation = 'safety_backup'")));
    EXPECT_EQ(marker(), "sau");
}

// The live file's log is kept between commands and holds the newest
// commits. Before the swap it is copied into the file and emptied, so the
// set-aside data and the safety copy hold every commit, and the restored
// file never takes over a log with frames of the old one (SQLite would
// replay them into it).
TEST_F(RestoreTest, TheOldFilesLogNeverMeetsTheRestoredFile)
{
    set_marker("trước");
    BackupRecord chosen = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    set_marker("sau");
    // Written after the chosen backup, so this row belongs to the old data only. It must vanish
    // with the first restore and return with the second.
    exec_sql(db, "INSERT INTO expenses(amount, category, description) VALUES (5000, 'rent', 'chỉ trong log')");
    fs::path const wal = db.database_path.string() + "-wal";
    // Without a log that holds something, the test would pass without proving anything, so both
    // conditions are asserted first.
    ASSERT_TRUE(fs::exists(wal));
    ASSERT_GT(fs::file_size(wal), 0u);

    must(restore(chosen.id));
    EXPECT_EQ(marker(), "trước");
    // Replayed frames of the old log would show up here as the 5000 row, or as damage in the
    // integrity check below.
    EXPECT_EQ(count_rows(db, "expenses"), 0);
    EXPECT_EQ(query_text(db.database_path, "PRAGMA integrity_check"), "ok");

    must(restore(query_int(db, "SELECT id FROM backup_history WHERE operation = 'safety_backup'")));
    EXPECT_EQ(marker(), "sau");
    // The row was still in the log when the restore began, so finding it here shows that the
    // safety copy took in the log's commits.
    EXPECT_EQ(query_int(db, "SELECT amount FROM expenses"), 5000);
    expect_no_restore_files();
}

// A write of another program (a second velm-cmd) after the restore's
// checkpoint fills the old log again: the swap is refused, not made beside it.
TEST_F(RestoreTest, AWriteAfterTheCheckpointStopsTheSwap)
{
    set_marker("trước");
    BackupRecord chosen = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    set_marker("sau");
    // The seam runs this write inside the restore, at the point named "restore.copied". It is a
    // named variable so that it lives through the restore call below; an unnamed one would be gone
    // at the end of its statement.
    test_seams::ScopedSeam late("restore.copied",
        [&] { exec_sql(db, "INSERT INTO expenses(amount, category, description) VALUES (7000, 'rent', 'muộn')"); });

    auto refused = restore(chosen.id);
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error(), validation("Không thể tạm dừng dữ liệu hiện tại để phục hồi: hệ thống tệp đang bận hoặc không thể ghi."));
    // After the refusal the live data is the old data including the late write: the 7000 row must
    // be neither lost with a set-aside file nor left in a log without its database.
    EXPECT_EQ(marker(), "sau");
    EXPECT_EQ(query_int(db, "SELECT amount FROM expenses"), 7000);
    EXPECT_EQ(query_text(db.database_path, "PRAGMA integrity_check"), "ok");
    expect_no_restore_files();
}

TEST_F(RestoreTest, AnOlderBackupIsMigratedAndItsStoredLocationIgnored)
{
    // The name has no date and no identifier, and the restore accepts it all the same, since it
    // goes by the history row.
    fs::path old = db.backups_dir / "velm-sao-luu-cu.sqlite3";
    fs::path const written = folder.path() / "version-5.sqlite3";
    must(migrate_database_to(written, 5));
    exec_sql(written, "VACUUM INTO '" + old.string() + "'");  // one file, as a backup of that version is
    exec_sql_as_another_tool(old, "INSERT INTO expenses(amount, category, description) VALUES (77, 'rent', 'cũ')");
    // The stored location does not exist, so the restore can succeed only by looking for the file
    // name in the current backups folder.
    int64_t id = register_backup(old.filename().string(), "/nowhere/else.sqlite3");
    must(restore(id));
    // The file came in at version 5 and must be at 9 once it is live, with the expense written
    // under version 5 still there.
    EXPECT_EQ(query_int(db, "SELECT MAX(version) FROM schema_migrations"), 9);
    EXPECT_EQ(query_int(db, "SELECT amount FROM expenses"), 77);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM backup_history WHERE operation = 'restore'"), 1);
    expect_no_restore_files();
}

TEST_F(RestoreTest, AFileTheHealthCheckRefusesLeavesTheLiveDataInPlace)
{
    set_marker("hiện tại");
    // Each file is a readable SQLite database with one change: a schema version one above the 9
    // this program migrates to, a missing table, or a sale on a debtor 4242 that does not exist.
    // The last can be written only because the other tool leaves foreign keys off.
    struct Case {
        char const* name;
        char const* sql;
        char const* expected_part;
    } const cases[] = {
        {"newer.sqlite3", "INSERT INTO schema_migrations(version) VALUES (10)", "schema 10"},
        {"no-settings.sqlite3", "DROP TABLE app_settings", "app_settings"},
        {"broken-link.sqlite3",
         "INSERT INTO sales_orders(code, subtotal, total, payment_method, debtor_id) VALUES ('X', 1, 1, 'debt', 4242)",
         "liên kết không hợp lệ"},
    };
    // All cases run on one database, which works because each refusal has to leave the live data
    // as it was.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t id = register_backup(crafted_backup(c.name, c.sql));
        auto refused = restore(id);
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error().kind, ErrorKind::Validation);
        // The message starts with a fixed sentence and gives the reason in the bracket. The next
        // check looks for that reason, so a file refused on other grounds fails the test.
        EXPECT_EQ(refused.error().message.rfind("Bản sao lưu không tương thích; dữ liệu hiện tại đã được giữ nguyên (", 0), 0u)
            << refused.error().message;
        EXPECT_NE(refused.error().message.find(c.expected_part), std::string::npos) << refused.error().message;
        EXPECT_EQ(marker(), "hiện tại");
        EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM backup_history WHERE operation = 'restore'"), 0);
        expect_no_restore_files();
    }
}

TEST_F(RestoreTest, WhileAnUpdateIsPreparedNothingIsMoved)
{
    // Made before the flag is set, as a user backup would be refused afterwards.
    BackupRecord chosen = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    set_marker("giữ");
    set_update_preparing(db);
    // Taken after the marker is written and the flag set, so what those steps leave in the folder
    // does not count as a change.
    auto before = files_in(folder.path());
    EXPECT_EQ(restore(chosen.id).error(), conflict(db_messages::update_in_progress));
    EXPECT_EQ(files_in(folder.path()), before);
    EXPECT_EQ(marker(), "giữ");
}
