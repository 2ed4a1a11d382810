/*
 * Moves a prepared update on to install_requested. find_pending_update loads the journal and
 * checks that it belongs to the requested version; update_mark_install_failed shares that lookup.
 */
#include "update/update_commands.h"

Result<UpdateJournal> find_pending_update(std::filesystem::path const& data_dir, std::string_view target)
{
    auto journal = TRY(read_update_journal(data_dir));
    if (!journal)
        return conflict(update_messages::no_pending_update);
    // Compares the exact text, not the precedence, so a different build suffix is a mismatch too.
    if (journal->target_version != target)
        return conflict(update_messages::pending_update_mismatch);
    return std::move(*journal);
}

// Just before the installer starts. Neither reads nor changes the flag.
Result<UpdateJournal> update_mark_installing(AppHandle const& app, TargetVersionArg const& target_version)
{
    if (!app.data_dir)
        return internal(app_handle_messages::unknown_path);
    UpdateJournal journal = TRY(find_pending_update(*app.data_dir, target_version.value));
    // A repeated call is refused as well, because the first one has already moved the phase on.
    if (journal.phase != update_phase::backup_verified)
        return conflict(update_messages::backup_not_ready);
    journal.phase = update_phase::install_requested;
    journal.updated_at_epoch = epoch_seconds_now();
    TRY(write_update_journal(*app.data_dir, journal));
    return journal;
}
