/*
 * Sends the update_runtime_info command through dispatch_command and compares the whole reply
 * text, so key order and spacing count as well as values. Every test gets its own temporary data
 * folder and database; what differs is the journal on disk: absent, stored through
 * write_update_journal, or unparsable. Whatever journal a test wants must be in place before
 * call().
 */
#include "app/dispatcher.h"
#include "update/journal.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

class UpdateRuntimeInfoTest : public ::testing::Test {
protected:
    // Must stay declared before app, whose initializer already reads folder.path().
    TempDataFolder folder;
    AppHandle app{folder.path(), "0.1.5"};
    AppState state;
    void SetUp() override { state.register_database(must(init_database(folder.path()))); }
    CommandReply call() { return *dispatch_command({"update_runtime_info", "{}"}, state, app); }
};

}  // namespace

TEST_F(UpdateRuntimeInfoTest, WithoutJournalAnswersNull)
{
    CommandReply reply = call();
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, R"({"appVersion":"0.1.5","schemaVersion":9,"journal":null})");
}

TEST_F(UpdateRuntimeInfoTest, CarriesTheStoredJournalInItsCompactForm)
{
    UpdateJournal journal{
        .operation_id = "0b8f0d3e-6c1a-4b8e-9a55-1f2e3d4c5b6a",
        .source_version = "0.1.4",
        .target_version = "0.1.5",
        .phase = "successful",
        .backup_file = "",
        .schema_version = 9,
        .backup_format_version = 1,
        .updated_at_epoch = 1765000000,
        .error_message = "",
    };
    must(write_update_journal(folder.path(), journal));
    CommandReply reply = call();
    EXPECT_TRUE(reply.ok);
    // Empty strings stay as "" instead of turning into null or being dropped, and the epoch is a
    // bare number.
    EXPECT_EQ(reply.json,
        R"({"appVersion":"0.1.5","schemaVersion":9,"journal":{"operationId":"0b8f0d3e-6c1a-4b8e-9a55-1f2e3d4c5b6a",)"
        R"("sourceVersion":"0.1.4","targetVersion":"0.1.5","phase":"successful","backupFile":"","schemaVersion":9,)"
        R"("backupFormatVersion":1,"updatedAtEpoch":1765000000,"errorMessage":""}})");
}

TEST_F(UpdateRuntimeInfoTest, UnreadableJournalIsAnInternalError)
{
    // fopen creates no folders, so the journal's parent has to exist first.
    std::filesystem::create_directories(folder.path() / "updates");
    std::FILE* file = std::fopen(update_journal_path(folder.path()).c_str(), "w");
    std::fputs("{not json", file);
    // Closing flushes the buffered text, so the command finds the broken journal on disk.
    std::fclose(file);
    CommandReply reply = call();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, R"({"code":"INTERNAL_ERROR","message":"Không thể xử lý yêu cầu. Vui lòng thử lại."})");
}
