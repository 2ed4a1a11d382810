#include "update/journal_history.h"
#include "update/update_commands.h"

namespace {

// Clears the flag when it leaves scope: every path after the data folder is
// known releases the data-changing commands, whatever it answers.
class ReleaseUpdateGuard {
public:
    explicit ReleaseUpdateGuard(Database const& db) : m_db(db) {}
    ~ReleaseUpdateGuard() { m_db.update_preparing->store(false); }
    ReleaseUpdateGuard(ReleaseUpdateGuard const&) = delete;
    ReleaseUpdateGuard& operator=(ReleaseUpdateGuard const&) = delete;

private:
    Database const& m_db;
};

}

Result<UpdateJournal> update_mark_install_failed(AppHandle const& app, Database const& db, TargetVersionArg const& target_version,
    ErrorMessageArg const& error_message)
{
    if (!app.data_dir)
        return internal(app_handle_messages::unknown_path);
    ReleaseUpdateGuard release(db);
    UpdateJournal journal = TRY(find_pending_update(*app.data_dir, target_version.value));
    std::string failure = clamp_error_message(error_message.value);
    journal.phase = update_phase::failed;
    journal.error_message = failure;
    journal.updated_at_epoch = epoch_seconds_now();
    TRY(write_update_journal(*app.data_dir, journal));
    // The journal already says failed when this row cannot be written.
    TRY(record_software_update(db, journal, update_phase::failed, failure));
    return journal;
}
