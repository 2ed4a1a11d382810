// A restore or a backup killed (SIGKILL) at each of its steps, then the
// program started again: the database opens and holds either the old or
// the restored data, never an empty one; the safety copy is listed; and no
// working copy, set-aside name or temporary backup is left after that start.
#include "db/database.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"
#include "support/velm_cmd.h"
#include "today/backup_files.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Looks for ".tmp" anywhere in the name, not just at its end, so that side files such as
// "restore-….tmp-wal" are found too. Subfolders are not entered, which is why the backups folder
// is passed separately.
std::vector<std::string> leftovers(fs::path const& data, fs::path const& backups)
{
    std::vector<std::string> found;
    for (fs::path const& folder : {data, backups})
        for (auto const& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                found.push_back(entry.path().filename().string());
    return found;
}

// The copies of the backups folder that no history row names.
std::vector<std::string> unlisted(Database const& db)
{
    std::vector<std::string> found;
    for (auto const& entry : fs::directory_iterator(db.backups_dir)) {
        std::string name = entry.path().filename().string();
        // A row of a restore, or of a backup that did not succeed, does not count as listing the
        // file. A temporary file has no such row either, so it would show up here as well.
        if (query_int(db, "SELECT COUNT(*) FROM backup_history WHERE status = 'success' AND operation <> 'restore' AND file_name = '" + name + "'") == 0)
            found.push_back(name);
    }
    return found;
}

}

class RestoreKillTest : public ::testing::Test {
protected:
    TempDataFolder home;
    // Must be the folder that the program derives from the XDG_DATA_HOME below. Otherwise the
    // started program would work on another database than the one the test reads.
    fs::path data = home.path() / "xdg" / "com.orvan.velm";
    std::vector<std::string> environment {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "xdg").string()};
    Database db;
    int64_t chosen = 0;

    // The order makes the two states distinguishable: the backup is taken between the two markers,
    // so it holds "đã sao lưu" while the live file goes on to "hiện tại". Reading the marker later
    // tells which data survived.
    void SetUp() override
    {
        db = must(init_database(data));
        set_marker("đã sao lưu");
        chosen = must(create_backup(db, BackupOperation::Backup, std::nullopt)).id;
        set_marker("hiện tại");
    }

    void set_marker(std::string const& text) { exec_sql(db, "UPDATE app_settings SET store_name = '" + text + "'"); }
    std::string marker() const { return query_text(db.database_path, "SELECT store_name FROM app_settings"); }

    DriverRun killed_at(std::string const& step, std::string const& line)
    {
        // The step goes into a copy of the environment, so the restart that follows with
        // `environment` runs through without being killed.
        auto env = environment;
        env.push_back("VELM_TEST_SEAM_KILL=" + step);
        return run_velm_cmd_testing(env, line + "\n");
    }
};

TEST_F(RestoreKillTest, EveryStepLeavesTheOldOrTheRestoredData)
{
    // The steps stand in the order in which a restore reaches them. The first belongs to the
    // safety copy, which is itself made as a backup. Up to "restore.set_aside" the next start must
    // bring back the old data, even though the live file has already been moved away by then; from
    // "restore.swapped" on the restored data stays.
    struct Case {
        char const* step;
        char const* data_after;
    } const cases[] = {
        {"backup.published", "hiện tại"},
        {"restore.safety_copied", "hiện tại"}, {"restore.copied", "hiện tại"},   {"restore.migrated", "hiện tại"},
        {"restore.recorded", "hiện tại"},      {"restore.set_aside", "hiện tại"}, {"restore.swapped", "đã sao lưu"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.step);
        // Each case starts from the same live marker, whatever the case before it left.
        set_marker("hiện tại");
        int64_t safety_rows = query_int(db, "SELECT COUNT(*) FROM backup_history WHERE operation = 'safety_backup'");
        DriverRun run = killed_at(c.step, "backup_restore {\"input\":{\"backupId\":" + std::to_string(chosen) + ",\"confirmation\":\"PHỤC HỒI\"}}");
        // 137 is 128 + 9, the exit code for SIGKILL. It also proves that the step was reached: a
        // misspelt step name would let the restore finish and fail here.
        ASSERT_EQ(run.exit_code, 137) << run.out << run.err;

        // The command matters little; it is the start before it that repairs the folder.
        DriverRun restarted = run_velm_cmd(environment, "backups_list\n");
        ASSERT_EQ(restarted.exit_code, 0) << restarted.err;
        EXPECT_TRUE(restarted.out.starts_with("ok [")) << restarted.out;
        EXPECT_EQ(marker(), c.data_after);
        // One more in every case. After "backup.published" the copy has no row yet, so the restart
        // has to add it. After "restore.swapped" the live file comes from a backup older than all
        // the safety copies, and its history must still name them, the new one included.
        EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM backup_history WHERE operation = 'safety_backup'"), safety_rows + 1);
        EXPECT_NE(restarted.out.find("velm-truoc-phuc-hoi-"), std::string::npos);
        EXPECT_EQ(leftovers(data, db.backups_dir), std::vector<std::string> {});
        EXPECT_EQ(unlisted(db), std::vector<std::string> {});
        // The chosen backup stays restorable from either data.
        chosen = query_int(db, "SELECT id FROM backup_history WHERE operation = 'backup' ORDER BY id LIMIT 1");
    }
}

TEST_F(RestoreKillTest, ABackupKilledBeforeItIsVerifiedLeavesNoFileThatLooksLikeOne)
{
    // Taken before the kill, so that the state after the restart can be compared with it.
    auto before = leftovers(data, db.backups_dir);
    size_t files_before = std::distance(fs::directory_iterator(db.backups_dir), fs::directory_iterator());
    DriverRun run = killed_at("backup.written", "backup_create");
    ASSERT_EQ(run.exit_code, 137) << run.out << run.err;
    EXPECT_EQ(leftovers(data, db.backups_dir).size(), 1u);  // the unverified copy, under its temporary name

    DriverRun restarted = run_velm_cmd(environment, "backups_list\n");
    ASSERT_EQ(restarted.exit_code, 0) << restarted.err;
    EXPECT_EQ(leftovers(data, db.backups_dir), before);
    // The same number of files as before: the unverified copy was removed and not adopted under a
    // final name.
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(db.backups_dir), fs::directory_iterator())), files_before);
    EXPECT_EQ(unlisted(db), std::vector<std::string> {});
}

TEST_F(RestoreKillTest, ABackupKilledBeforeItsRowIsListedAtTheNextStart)
{
    int64_t rows = count_rows(db, "backup_history");
    DriverRun run = killed_at("backup.published", "backup_create");
    ASSERT_EQ(run.exit_code, 137) << run.out << run.err;
    // No row was added, so the kill fell between giving the file its final name and recording it.
    EXPECT_EQ(count_rows(db, "backup_history"), rows);
    ASSERT_EQ(unlisted(db).size(), 1u);  // verified and named, with no row
    std::string const copy = unlisted(db).front();

    DriverRun restarted = run_velm_cmd(environment, "backups_list\n");
    ASSERT_EQ(restarted.exit_code, 0) << restarted.err;
    // The first list after the restart already names the copy, so adoption has to run before the
    // command is answered.
    EXPECT_NE(restarted.out.find(copy), std::string::npos) << restarted.out;
    EXPECT_EQ(unlisted(db), std::vector<std::string> {});
    EXPECT_EQ(leftovers(data, db.backups_dir), std::vector<std::string> {});
}
