// Start-up adopts the verified copies of the backups folder that no history
// row lists (the row was never written), so they can be restored; it never
// touches any other file, and a new database lists the shop's backups too.
#include "today/backup_adoption.h"

#include "app/startup.h"
#include "support/db_helpers.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "today/backup_commands.h"
#include "today/backup_files.h"
#include "today/today_commands.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// The time as the history stores it: local time, milliseconds.
std::string local_stamp(std::chrono::sys_time<std::chrono::milliseconds> time)
{
    // The result depends on the time zone of the machine, so expected values are computed here and
    // not written out as fixed text.
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    char millis[8];
    // The remainder is the part below one second: 1772600767250 % 1000 gives 250, printed as
    // ".250". The zero padding keeps 7 ms as ".007". This holds for times from 1970 on, as an
    // earlier one would give a negative remainder.
    std::snprintf(millis, sizeof millis, ".%03d", int(time.time_since_epoch().count() % 1000));
    return std::string(text) + millis;
}

// The app handle and the open database share one data folder, so a test can prepare files and rows
// through `db` and then let start() run the real start-up on them. The declaration order matters:
// `data` is built from `home`, and `db` from `data`.
class BackupAdoptionTest : public ::testing::Test {
protected:
    TempDataFolder home;
    fs::path data = home.path() / "com.orvan.velm";
    AppHandle app {data, "0.1.5"};
    Database db = must(init_database(data));

    // A verified copy of the live data named `name`, without a history row.
    fs::path unlisted_copy(std::string const& name, std::chrono::sys_time<std::chrono::milliseconds> modified)
    {
        // A real backup is made first, so the contents pass verification; then its row is deleted
        // and the file renamed. The modification time is set because the tests expect it as
        // created_at of the adopted row.
        BackupRecord made = must(create_backup(db, BackupOperation::Backup, std::nullopt));
        exec_sql(db, "DELETE FROM backup_history WHERE id = " + std::to_string(made.id));
        fs::path file = db.backups_dir / name;
        fs::rename(db.backups_dir / made.file_name, file);
        fs::last_write_time(file, std::chrono::file_clock::from_sys(modified));
        return file;
    }

    // Each entry of the folder with its size and a digest of its bytes.
    std::map<std::string, std::string> folder_bytes() const
    {
        // Keyed by file name, so comparing two of these maps shows an added, removed, renamed or
        // changed file. std::hash need not give the same value in another run, so the digests are
        // compared within one test only.
        std::map<std::string, std::string> bytes;
        for (auto const& entry : fs::directory_iterator(db.backups_dir)) {
            std::string content = entry.is_regular_file() ? read_file_bytes(entry.path()) : "(folder)";
            bytes[entry.path().filename().string()] = std::to_string(content.size()) + " " + std::to_string(std::hash<std::string> {}(content));
        }
        return bytes;
    }

    // ASSERT_FALSE needs a void function and leaves only this helper: after a failed start-up the
    // calling test is marked failed but goes on.
    void start()
    {
        auto started = setup_core(app);
        ASSERT_FALSE(started.is_error()) << started.error().text;
    }
};

using namespace std::chrono;

}  // namespace

TEST(BackupNameForm, OnlyTheProgramsOwnNamesCount)
{
    // The refused names mostly stray from an accepted one in a single respect: a trailing .tmp,
    // upper-case hex digits, seven hex digits instead of eight, an underscore for a dash, an empty
    // first version. In "2026121-1012451" the digits still number 14, but they are split 7 and 7
    // instead of 8 and 6, so a check of the total length would not notice it.
    struct Case {
        char const* name;
        char const* operation;  // null: not ours
    } const cases[] = {
        {"velm-sao-luu-20261216-101245-31df8c65.sqlite3", "backup"},
        {"velm-truoc-phuc-hoi-20261216-101245-31df8c65.sqlite3", "safety_backup"},
        {"velm-truoc-cap-nhat-0.1.5-sang-0.2.0-beta.1-20261216-101245-31df8c65.sqlite3", "before_update"},
        {"velm-sao-luu-20261216-101245-31df8c65.sqlite3.tmp", nullptr},
        {"velm-sao-luu-20261216-101245-31DF8C65.sqlite3", nullptr},
        {"velm-sao-luu-20261216-101245-31df8c6.sqlite3", nullptr},
        {"velm-sao-luu-2026121-1012451-31df8c65.sqlite3", nullptr},
        {"velm-sao-luu-20261216_101245-31df8c65.sqlite3", nullptr},
        {"velm-sao-luu-x-20261216-101245-31df8c65.sqlite3", nullptr},
        {"velm-truoc-cap-nhat--sang-0.2.0-20261216-101245-31df8c65.sqlite3", nullptr},
        {"velm-truoc-cap-nhat-0.1.5-20261216-101245-31df8c65.sqlite3", nullptr},
        {"copy of velm-sao-luu-20261216-101245-31df8c65.sqlite3", nullptr},
        {"velm.sqlite3", nullptr},
        {"-20261216-101245-31df8c65.sqlite3", nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto operation = backup_operation_of(c.name);
        EXPECT_EQ(operation.has_value(), c.operation != nullptr);
        // Both sides are tested before the dereference, so a wrong answer is reported by the check
        // above and the loop goes on to the next name.
        if (operation && c.operation) {
            EXPECT_EQ(backup_operation_word(*operation), c.operation);
        }
    }
}

TEST_F(BackupAdoptionTest, StartUpListsEachVerifiedCopyWithoutARowAndTouchesNothingElse)
{
    // The files are made in the order t2, t1, t3, while the rows are expected in the order t1, t2,
    // t3. The ids must therefore follow the modification times, not the order of creation or of
    // the file names.
    auto const t1 = sys_seconds {1772600767s} + 250ms;  // 2026-03-04 05:06:07.250 UTC
    auto const t2 = t1 + 90min;
    auto const t3 = t2 + 1h;
    fs::path user = unlisted_copy("velm-sao-luu-20260304-120607-0123abcd.sqlite3", t2);
    fs::path safety = unlisted_copy("velm-truoc-phuc-hoi-20260304-110000-00000001.sqlite3", t1);
    fs::path update = unlisted_copy("velm-truoc-cap-nhat-0.1.5-sang-0.2.0-20260304-140000-ffffffff.sqlite3", t3);
    // This backup keeps its row. Its id is the baseline for the query below, which reads only rows
    // with a higher id, and start-up must not list it a second time.
    BackupRecord listed = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    // Not adopted: a copy under another name, a file of our name form that
    // is no database, one that is another program's (in WAL mode, which a
    // look inside would give side files), a folder.
    unlisted_copy("copy.sqlite3", t1);
    write_file_bytes(db.backups_dir / "velm-sao-luu-20260304-000000-deadbeef.sqlite3", "not a database");
    exec_sql(db.backups_dir / "velm-sao-luu-20260304-000001-deadbeef.sqlite3", "CREATE TABLE other(x)");
    fs::create_directory(db.backups_dir / "velm-sao-luu-20260304-000002-deadbeef.sqlite3");
    // Taken after all files are in place and before start-up, so that any difference found
    // afterwards comes from start-up.
    auto const before = folder_bytes();
    int64_t const rows_before = count_rows(db, "backup_history");

    start();
    // Sizes and digests must match, and no -wal or -shm file may have appeared beside the files
    // that were looked into.
    EXPECT_EQ(folder_bytes(), before);
    EXPECT_EQ(count_rows(db, "backup_history"), rows_before + 3);
    // The time in the file name is not what gets stored: the user's copy is named 120607, yet its
    // row must carry t2 with its 250 ms. The location is the full path inside the backups folder.
    EXPECT_EQ(dump_rows(db.database_path,
                  "SELECT file_name, location, status, operation, error_message, created_at FROM backup_history "
                  "WHERE id > " + std::to_string(listed.id) + " ORDER BY id"),
        (std::vector<std::string> {
            "'" + safety.filename().string() + "'|'" + safety.string() + "'|'success'|'safety_backup'|''|'" + local_stamp(t1) + "'",
            "'" + user.filename().string() + "'|'" + user.string() + "'|'success'|'backup'|''|'" + local_stamp(t2) + "'",
            "'" + update.filename().string() + "'|'" + update.string() + "'|'success'|'before_update'|''|'" + local_stamp(t3) + "'",
        }));

    // Listed now, so the next start adds nothing; and each can be restored.
    start();
    EXPECT_EQ(count_rows(db, "backup_history"), rows_before + 3);
    int64_t adopted = query_int(db, "SELECT id FROM backup_history WHERE file_name = '" + user.filename().string() + "'");
    EXPECT_FALSE(backup_restore(db, {adopted, "PHỤC HỒI"}).is_error());
}

TEST_F(BackupAdoptionTest, AFailedOrRestoreRowDoesNotCountAsListing)
{
    auto const t1 = sys_seconds {1772600767s};
    fs::path file = unlisted_copy("velm-sao-luu-20260304-120000-0000abcd.sqlite3", t1);
    std::string const name = file.filename().string();
    // Both rows name the file, but neither is a successful backup: one has the wrong status, the
    // other the wrong operation. The count below matches neither of them, so the 1 it expects can
    // only be the adopted row.
    exec_sql(db, "INSERT INTO backup_history(file_name, location, status, operation, error_message) VALUES ('" + name
                     + "', 'x', 'failed', 'backup', 'lỗi'), ('" + name + "', 'x', 'success', 'restore', '')");
    start();
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM backup_history WHERE file_name = '" + name + "' AND status = 'success' "
                            "AND operation = 'backup'"),
        1);
}

TEST_F(BackupAdoptionTest, ANewDatabaseInPlaceOfTheShopsListsTheShopsBackups)
{
    exec_sql(db, "UPDATE app_settings SET store_name = 'Cửa hàng của tôi'");
    // Both backups are made after the shop got its own name, so restoring either one brings that
    // name back.
    BackupRecord first = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    BackupRecord second = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    struct Case {
        char const* label;
        void (*replace)(fs::path const&);
    } const cases[] = {
        {"emptied to 0 bytes", [](fs::path const& file) { fs::resize_file(file, 0); }},
        {"deleted", [](fs::path const& file) { fs::remove(file); }},
    };
    // The second case starts from the database that the first one restored, which is why the end
    // of the loop clears what the restore added.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // The old log and its index go before the database is replaced, so the new one starts
        // without them. Either may be missing; fs::remove then just returns false.
        for (char const* side : {"-wal", "-shm"})
            fs::remove(db.database_path.string() + side);
        c.replace(db.database_path);
        start();
        EXPECT_EQ(query_text(db.database_path, "SELECT store_name FROM app_settings"), "Cửa hàng ABC");  // a new shop
        std::vector<BackupRecord> listed = must(backups_list(db));
        std::set<std::string> names;
        for (BackupRecord const& row : listed)
            names.insert(row.file_name);
        // A set, as the order of the rows does not matter here. It is an ASSERT because
        // listed.front() below needs at least one row.
        ASSERT_EQ(names, (std::set<std::string> {first.file_name, second.file_name}));

        // Restorable from there: the shop's data comes back.
        must(backup_restore(db, {listed.front().id, "PHỤC HỒI"}));
        EXPECT_EQ(query_text(db.database_path, "SELECT store_name FROM app_settings"), "Cửa hàng của tôi");
        // The safety copy of the new shop is a listed backup like any other.
        exec_sql(db, "DELETE FROM backup_history WHERE operation IN ('safety_backup', 'restore')");
        // The file has to go as well as its row: the next case starts with an empty history, and
        // start-up would adopt the remaining safety copy as a third name where two are expected.
        for (auto const& entry : fs::directory_iterator(db.backups_dir))
            if (entry.path().filename().string().starts_with("velm-truoc-phuc-hoi-"))
                fs::remove(entry.path());
    }
}
