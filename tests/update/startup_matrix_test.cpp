// The update steps of start-up, through the headless driver's real start.
#include "update/journal.h"

#include "support/db_helpers.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// An exit_code of -1 means that the process did not end by itself, for example because a signal
// stopped it.
struct Start {
    int exit_code;
    std::string stderr_text;
};

class StartupMatrixTest : public ::testing::Test {
protected:
    TempDataFolder home;
    // The program finds this folder through XDG_DATA_HOME, which start() points at the temporary
    // home, so no real user data is touched.
    fs::path data_dir() const { return home.path() / "com.orvan.velm"; }

    Start start()
    {
        // Lies beside the data folder and not in it, so it cannot disturb the checks on what a
        // start creates there.
        fs::path err = home.path() / "stderr.txt";
        // The paths stand in single quotes for the shell and must not contain one themselves.
        // Standard input is empty, so the driver gets no commands and ends after its start.
        std::string command = "env XDG_DATA_HOME='" + home.path().string() + "' '" VELM_CMD_PATH "' </dev/null >/dev/null 2>'"
            + err.string() + "'";
        int status = std::system(command.c_str());
        // std::system gives a wait status and not the exit code, so it has to be unpacked first.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file_bytes(err)};
    }

    // The values follow the member order of UpdateJournal. Schema version 8 lets a later 9 show
    // that the journal was rewritten, and the backup path is mere text: no such file is made.
    UpdateJournal journal_to(std::string_view phase, std::string_view target)
    {
        return UpdateJournal{"0b8f0d3e-6c1a-4b8e-9a55-1f2e3d4c5b6a", "0.1.4", std::string(target), std::string(phase),
            (data_dir() / "backups" / "before_update.sqlite3").string(), 8, 1, 1, ""};
    }
    UpdateJournal journal() { return must(read_update_journal(data_dir())).value(); }
    fs::path database() const { return data_dir() / "velm.sqlite3"; }
};

std::string const setup_line = "Failed to setup app: error encountered during setup hook: ";

}  // namespace

TEST_F(StartupMatrixTest, NoJournalStartsAndWritesNone)
{
    Start s = start();
    EXPECT_EQ(s.exit_code, 0) << s.stderr_text;
    EXPECT_TRUE(fs::exists(database()));
    EXPECT_FALSE(fs::exists(data_dir() / "updates"));
}

TEST_F(StartupMatrixTest, InstallRequestedForTheRunningVersionEndsSuccessful)
{
    // The driver runs as 0.1.5, so this journal describes an update that has just been installed.
    // There is no database yet; the same start creates it and settles the update.
    must(write_update_journal(data_dir(), journal_to("install_requested", "0.1.5")));
    Start s = start();
    EXPECT_EQ(s.exit_code, 0) << s.stderr_text;
    UpdateJournal after = journal();
    EXPECT_EQ(after.phase, "successful");
    EXPECT_EQ(after.schema_version, 9);
    EXPECT_EQ(after.error_message, "");
    EXPECT_EQ(count_rows(database(), "software_update_history"), 1);
    // The backup copy holds the migrating journal written before the database was opened.
    auto backup = parse_update_journal(read_file_bytes(data_dir() / "updates" / "update-journal.json.bak"));
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ(backup->phase, "migrating");
}

TEST_F(StartupMatrixTest, NewerSchemaWithMigratingJournalEndsRecoveryRequired)
{
    // This first start only creates the database that the next line needs.
    ASSERT_EQ(start().exit_code, 0);
    // Version 10 lies above the 9 that this program brings a database to, so opening it is refused
    // with a conflict.
    exec_sql(database(), "INSERT INTO schema_migrations(version) VALUES (10)");
    // Written only now: the first start would otherwise have settled the journal as successful.
    must(write_update_journal(data_dir(), journal_to("migrating", "0.1.5")));

    Start s = start();
    EXPECT_EQ(s.exit_code, 101);
    std::string const prefix = setup_line + "Không thể khởi tạo cơ sở dữ liệu: Conflict(";
    EXPECT_EQ(s.stderr_text.substr(0, prefix.size()), prefix) << s.stderr_text;
    UpdateJournal after = journal();
    EXPECT_EQ(after.phase, "recovery_required");
    EXPECT_TRUE(after.error_message.starts_with("Conflict(")) << after.error_message;
    // The rest of stderr is the journal's error text and a line feed, so the user sees the same
    // failure that is kept on disk.
    EXPECT_EQ(s.stderr_text, prefix.substr(0, setup_line.size()) + "Không thể khởi tạo cơ sở dữ liệu: " + after.error_message + "\n");
}

TEST_F(StartupMatrixTest, FailingFinishStopsTheStartAndKeepsTheJournalMigrating)
{
    // The history table refuses a backup path over 1000 characters.
    UpdateJournal j = journal_to("migrating", "0.1.5");
    j.backup_file = std::string(1001, 'b');
    must(write_update_journal(data_dir(), j));

    Start s = start();
    EXPECT_EQ(s.exit_code, 101);
    EXPECT_TRUE(s.stderr_text.starts_with(setup_line + "Không thể hoàn tất cập nhật: Internal(")) << s.stderr_text;
    // The database did open, and the failure came with the history row. The journal must not move
    // on without that row, so it stays at "migrating" and the table stays empty.
    EXPECT_EQ(journal().phase, "migrating");
    EXPECT_EQ(count_rows(database(), "software_update_history"), 0);
}

TEST_F(StartupMatrixTest, UnreadableJournalStopsTheStartBeforeTheDatabase)
{
    fs::create_directories(data_dir() / "updates");
    // The temporary stream closes at the end of the statement, so the broken text is on disk
    // before the program starts.
    std::ofstream(data_dir() / "updates" / "update-journal.json") << "{";
    Start s = start();
    EXPECT_EQ(s.exit_code, 101);
    EXPECT_TRUE(s.stderr_text.starts_with(setup_line + "Không thể đọc trạng thái cập nhật: Internal(")) << s.stderr_text;
    // The journal is read first, so with the state of the update unknown no database is created or
    // migrated.
    EXPECT_FALSE(fs::exists(database()));
}
