/*
 * Takes an update journal through the steps around a restart: mark_update_migrating before the
 * database is opened, finish_pending_update after it, and mark_update_recovery_required for a
 * failure. What a step does depends on the journal's phase and on whether the running version is
 * the journal's source, its target or neither. The tests write a journal with journal_in, call the
 * steps in that order, then read the journal back from disk and count the rows of
 * software_update_history.
 */
#include "update/completion.h"
#include "update/journal.h"

#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// The schema version 8, the epoch 1 and the error text "old" differ from what a completed update
// leaves, so a rewrite of the journal shows up in the comparisons.
UpdateJournal journal_in(std::string_view phase)
{
    return UpdateJournal{
        .operation_id = "0b8f0d3e-6c1a-4b8e-9a55-1f2e3d4c5b6a",
        .source_version = "0.1.5",
        .target_version = "0.1.6",
        .phase = std::string(phase),
        .backup_file = "/data/backups/before.sqlite3",
        .schema_version = 8,
        .backup_format_version = 1,
        .updated_at_epoch = 1,
        .error_message = "old",
    };
}

class CompletionTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    // Reads the disk on each call. It needs an existing journal, since value() throws on an empty
    // optional.
    UpdateJournal journal() { return must(read_update_journal(folder.path())).value(); }
    int64_t history_rows(Database const& db, std::string_view status)
    {
        return query_int(db, "SELECT count(*) FROM software_update_history WHERE status = '" + std::string(status) + "'");
    }
};

}  // namespace

TEST_F(CompletionTest, NoJournalChangesNothing)
{
    // Without a journal each step must succeed and do nothing; the last check shows that not even
    // the updates folder gets created.
    must(mark_update_migrating(folder.path(), "0.1.6"));
    must(mark_update_recovery_required(folder.path(), "x"));
    Database db = must(init_database(folder.path()));
    must(finish_pending_update(folder.path(), "0.1.6", db));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "updates"));
}

TEST_F(CompletionTest, TargetVersionStartsAndFinishesTheUpdate)
{
    must(write_update_journal(folder.path(), journal_in("install_requested")));
    // The running version is the target, so the installer has done its work: the phase moves on
    // and the old error text is cleared.
    must(mark_update_migrating(folder.path(), "0.1.6"));
    EXPECT_EQ(journal().phase, "migrating");
    EXPECT_EQ(journal().error_message, "");

    Database db = must(init_database(folder.path()));
    must(finish_pending_update(folder.path(), "0.1.6", db));
    UpdateJournal done = journal();
    EXPECT_EQ(done.phase, "successful");
    // The journal came in with 8; finishing puts the schema version of the opened database in its
    // place.
    EXPECT_EQ(done.schema_version, 9);
    EXPECT_EQ(history_rows(db, "successful"), 1);
    EXPECT_EQ(query_int(db, "SELECT count(*) FROM software_update_history WHERE backup_file = '/data/backups/before.sqlite3'"), 1);

    // A later start leaves the settled journal and writes no row.
    must(mark_update_migrating(folder.path(), "0.1.6"));
    must(finish_pending_update(folder.path(), "0.1.6", db));
    // The whole record is compared, so a settled journal does not even get a new time stamp.
    EXPECT_EQ(journal(), done);
    EXPECT_EQ(history_rows(db, "successful"), 1);
}

TEST_F(CompletionTest, SourceVersionStartedAgainMarksTheAttemptFailed)
{
    must(write_update_journal(folder.path(), journal_in("install_requested")));
    // The source version is running again, so the program was not replaced. Marking leaves the
    // phase alone, and the finish step below turns it into a failure.
    must(mark_update_migrating(folder.path(), "0.1.5"));
    EXPECT_EQ(journal().phase, "install_requested");
    Database db = must(init_database(folder.path()));
    must(finish_pending_update(folder.path(), "0.1.5", db));
    EXPECT_EQ(journal().phase, "failed");
    EXPECT_EQ(journal().error_message, update_messages::installer_not_finished);
    EXPECT_EQ(query_int(db, "SELECT count(*) FROM software_update_history WHERE status = 'failed' AND error_message = '"
                                + std::string(update_messages::installer_not_finished) + "'"),
        1);
}

TEST_F(CompletionTest, RecoveryRequiredKeepsTheCleanedFailureText)
{
    must(write_update_journal(folder.path(), journal_in("migrating")));
    // Holds a line feed and more than 1,000 characters, so both the cleaning and the cut apply.
    std::string failure = "Conflict(\"dòng 1\ndòng 2\")" + std::string(1200, 'x');
    must(mark_update_recovery_required(folder.path(), failure));
    UpdateJournal after = journal();
    EXPECT_EQ(after.phase, "recovery_required");
    EXPECT_TRUE(after.error_message.starts_with("Conflict(\"dòng 1dòng 2\")")) << after.error_message.substr(0, 40);
    // The stored text is exactly what clamp_error_message gives, so the journal has no cleaning
    // rules of its own.
    EXPECT_EQ(clamp_error_message(failure), after.error_message);
}

TEST_F(CompletionTest, OtherPhasesAndVersionsAreLeftAlone)
{
    struct Case { char const* phase; char const* running; };
    // "0.2.0" is neither the source 0.1.5 nor the target 0.1.6, so even the active phases stay
    // put. The other rows run the target version, but in a phase that these steps do not take up,
    // unknown text included.
    Case const cases[] = {
        {"backup_verified", "0.1.6"}, {"install_requested", "0.2.0"}, {"failed", "0.1.6"},
        {"recovery_required", "0.1.6"}, {"some other text", "0.1.6"}, {"migrating", "0.2.0"},
    };
    Database db = must(init_database(folder.path()));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.phase);
        UpdateJournal before = journal_in(c.phase);
        // Each row overwrites the journal of the one before, while the database is shared, so the
        // count at the end covers all rows.
        must(write_update_journal(folder.path(), before));
        must(mark_update_migrating(folder.path(), c.running));
        must(finish_pending_update(folder.path(), c.running, db));
        EXPECT_EQ(journal(), before);
    }
    EXPECT_EQ(query_int(db, "SELECT count(*) FROM software_update_history"), 0);
}

TEST_F(CompletionTest, FailedHealthCheckKeepsTheJournalMigrating)
{
    must(write_update_journal(folder.path(), journal_in("migrating")));
    Database db = must(init_database(folder.path()));
    // Without its history table the database fails the check. The error must come before the
    // journal is settled, or the journal would claim a success that the database does not bear
    // out.
    exec_sql(db, "DROP TABLE software_update_history");
    auto result = finish_pending_update(folder.path(), "0.1.6", db);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Validation);
    EXPECT_EQ(journal().phase, "migrating");
}
