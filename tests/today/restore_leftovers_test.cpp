// What an interrupted restore or backup left is removed at start-up once the
// live file passed its checks, and only then; other files stay.
#include "app/startup.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"
#include "today/backup_files.h"
#include "today/restore_leftovers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// A set, because directory order is unspecified and the tests compare whole folders. Subfolders
// are included by name.
std::set<std::string> names_in(fs::path const& folder)
{
    std::set<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The temporary stream is closed at the end of the statement, so the file is complete when the
// function returns.
void touch(fs::path const& file) { std::ofstream(file) << "x"; }

}

TEST(RestoreLeftovers, NamesAreRecognisedExactly)
{
    // Each name is put to both checks, since a restore's leftover must not pass for a backup's or
    // the other way round. A side file of a working copy counts as a leftover. A finished backup
    // differs from a temporary one only by the missing ".tmp", and must match neither.
    struct Case {
        char const* name;
        bool restore;
        bool backup;
    } const cases[] = {
        {"restore-0f6e2c1a-1111-4222-8333-444455556666.tmp", true, false},
        {"restore-0f6e2c1a-1111-4222-8333-444455556666.tmp-wal", true, false},
        {"before-restore-0f6e2c1a-1111-4222-8333-444455556666.tmp", true, false},
        {"velm-sao-luu-20261216-101245-31df8c65.sqlite3.tmp", false, true},
        {"velm-sao-luu-20261216-101245-31df8c65.sqlite3", false, false},
        {"velm.sqlite3", false, false},
        {"restore-notes.txt", false, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(is_restore_leftover(c.name), c.restore) << c.name;
        EXPECT_EQ(is_backup_leftover(c.name), c.backup) << c.name;
    }
}

TEST(RestoreLeftovers, StartUpRemovesThemBesideASoundDatabaseOnly)
{
    TempDataFolder home;
    fs::path data = home.path() / "com.orvan.velm";
    AppHandle app {data, "0.1.5"};
    Database db = must(init_database(data));
    BackupRecord kept = must(create_backup(db, BackupOperation::Backup, std::nullopt));
    // Three leftovers of a restore, one with a side-file suffix, and "notes.txt" as the file that
    // has to survive.
    for (char const* name : {"restore-a.tmp", "restore-a.tmp-wal", "before-restore-b.tmp", "notes.txt"})
        touch(data / name);
    touch(db.backups_dir / "velm-sao-luu-20261216-000000-00000000.sqlite3.tmp");

    // A database that fails its checks: start-up stops and removes nothing.
    exec_sql(db, "INSERT INTO schema_migrations(version) VALUES (10)");
    // The row for migration 10 is what makes this start fail. It is deleted again below, so the
    // next start meets the same files with a database that passes.
    EXPECT_TRUE(setup_core(app).is_error());
    EXPECT_EQ(names_in(data).count("before-restore-b.tmp"), 1u);
    exec_sql(db, "DELETE FROM schema_migrations WHERE version = 10");

    auto started = setup_core(app);
    ASSERT_FALSE(started.is_error()) << started.error().text;
    // The whole folder is compared, so a leftover that stayed and a file removed by mistake would
    // both fail here.
    EXPECT_EQ(names_in(data),
        (std::set<std::string> {"backups", "images", "notes.txt", "velm.sqlite3", "velm.sqlite3-shm", "velm.sqlite3-wal"}));
    EXPECT_EQ(names_in(db.backups_dir), (std::set<std::string> {kept.file_name}));

    // Beside a database created just now a set-aside file is no leftover: it stays.
    fs::remove(db.database_path);
    // The name has the same form as "before-restore-b.tmp", which the start above removed, so the
    // name alone does not decide. With the database file gone, setup_core makes a new one, and the
    // set-aside file may then be the only place that still holds the earlier data.
    touch(data / "before-restore-c.tmp");
    ASSERT_FALSE(setup_core(app).is_error());
    EXPECT_EQ(names_in(data).count("before-restore-c.tmp"), 1u);
}
