/*
 * Moves the update journal through its phases at start-up. Each function reads the journal,
 * succeeds without writing when there is none or its phase or versions do not fit, and otherwise
 * writes it back whole. mark_update_migrating has to run first, because the failure mark and the
 * successful finish act only on the phase it sets.
 */
#include "update/completion.h"

#include "db/health.h"
#include "update/journal.h"
#include "update/journal_history.h"

Result<void> mark_update_migrating(std::filesystem::path const& data_dir, std::string_view running_version)
{
    auto journal = TRY(read_update_journal(data_dir));
    if (!journal || journal->phase != update_phase::install_requested || journal->target_version != running_version)
        return {};
    journal->phase = update_phase::migrating;
    journal->error_message.clear();
    journal->updated_at_epoch = epoch_seconds_now();
    return write_update_journal(data_dir, *journal);
}

Result<void> mark_update_recovery_required(std::filesystem::path const& data_dir, std::string_view failure_text)
{
    auto journal = TRY(read_update_journal(data_dir));
    if (!journal || journal->phase != update_phase::migrating)
        return {};
    journal->phase = update_phase::recovery_required;
    // Blank failure text is replaced by a default message, so the journal always carries a reason.
    journal->error_message = clamp_error_message(failure_text);
    journal->updated_at_epoch = epoch_seconds_now();
    return write_update_journal(data_dir, *journal);
}

Result<void> finish_pending_update(std::filesystem::path const& data_dir, std::string_view running_version, Database const& db)
{
    auto journal = TRY(read_update_journal(data_dir));
    if (!journal)
        return {};
    if (journal->phase == update_phase::migrating && journal->target_version == running_version) {
        // A failed check returns with the journal still migrating, so the next start tries again.
        TRY(check_database_health(db));
        TRY(record_software_update(db, *journal, update_phase::successful, ""));
        journal->schema_version = TRY(schema_version(db));
        journal->phase = update_phase::successful;
        journal->updated_at_epoch = epoch_seconds_now();
        journal->error_message.clear();
        return write_update_journal(data_dir, *journal);
    }
    // With a journal from 1.0 to 1.1, running 1.0 means the installer did not finish. When source
    // and target are equal the running version proves nothing, hence the last test.
    if (journal->phase == update_phase::install_requested && journal->source_version == running_version
        && running_version != journal->target_version) {
        journal->phase = update_phase::failed;
        journal->error_message = update_messages::installer_not_finished;
        journal->updated_at_epoch = epoch_seconds_now();
        TRY(record_software_update(db, *journal, update_phase::failed, update_messages::installer_not_finished));
        return write_update_journal(data_dir, *journal);
    }
    return {};
}
