// Files the program did not write, in place of those it reads at start-up
// and on a restore: each open is refused at once instead of waiting on a
// pipe, and no read goes past a size limit.
#include "today/today_commands.h"
#include "update/journal.h"

#include "support/db_helpers.h"
#include "support/fifo_unblocker.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

TEST(ForeignFiles, AJournalThatIsAPipeOrTooLargeIsRefused)
{
    TempDataFolder folder;
    // The path comes from the journal code itself, so the test follows it if the place changes.
    // Its folder must exist before a pipe or file can be put there.
    fs::path const journal = update_journal_path(folder.path());
    fs::create_directories(journal.parent_path());
    {
        FifoUnblocker pipe(journal);
        auto read = read_update_journal(folder.path());
        ASSERT_TRUE(read.is_error()) << "a pipe was read as a journal";
        // The message is searched for this reason, so a refusal on other grounds, such as a parse
        // error, does not pass.
        EXPECT_NE(read.error().message.find("không phải là tệp thông thường"), std::string::npos) << read.error().message;
    }
    fs::remove(journal);
    std::ofstream(journal) << "{";
    // 2 << 30 is 2147483648 bytes, one more than an int can hold, hence the 64-bit operand. The
    // lone brace is no complete journal either; the message check below tells a size refusal from
    // a parsing one.
    fs::resize_file(journal, uint64_t{2} << 30);  // sparse: nothing is written
    auto read = read_update_journal(folder.path());
    ASSERT_TRUE(read.is_error());
    EXPECT_NE(read.error().message.find("tệp lớn hơn giới hạn cho phép"), std::string::npos) << read.error().message;
}

TEST(ForeignFiles, ABackupThatIsAPipeOrAFolderIsNotRestored)
{
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    // Marks the live data, so the last check can tell that neither refused restore replaced it.
    exec_sql(db, "UPDATE app_settings SET store_name = 'live'");
    std::string const name = "velm-sao-luu-20261201-101010-0a1b2c3d.sqlite3";
    // The row is inserted by hand as a successful backup, so the restore gets past the history and
    // meets what lies at the path.
    exec_sql(db, "INSERT INTO backup_history(file_name, location, status, operation) VALUES ('" + name + "', '"
                     + (db.backups_dir / name).string() + "', 'success', 'backup')");
    int64_t const id = query_int(db, "SELECT MAX(id) FROM backup_history");
    auto const refused = validation("Bản sao lưu đã chọn không phải là một tệp thông thường.");
    {
        FifoUnblocker pipe(db.backups_dir / name);
        auto restored = backup_restore(db, {id, "PHỤC HỒI"});
        ASSERT_TRUE(restored.is_error());
        EXPECT_EQ(restored.error(), refused);
    }
    fs::remove(db.backups_dir / name);
    // The history row stays as it was; now a folder answers to its file name, and the same refusal
    // is expected.
    fs::create_directory(db.backups_dir / name);
    auto restored = backup_restore(db, {id, "PHỤC HỒI"});
    ASSERT_TRUE(restored.is_error());
    EXPECT_EQ(restored.error(), refused);
    EXPECT_EQ(query_text(db.database_path, "SELECT store_name FROM app_settings"), "live");
}
