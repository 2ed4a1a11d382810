#include "db/health.h"
#include "lib/message_template.h"
#include "lib/uuid.h"
// The before-update backup is the backups' own copy-and-verify, so the
// update reaches into today/ for create_backup alone.
#include "today/backup_files.h"
#include "update/semver.h"
#include "update/update_commands.h"

#include <limits>
#include <system_error>

namespace {

std::string version_format_message(char const* subject)
{
    return fill_template(update_messages::version_format_template, {subject});
}

// Twice the database file plus a margin; an unreadable size counts as 0.
uint64_t backup_required_bytes(std::filesystem::path const& database_path)
{
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(database_path, error);
    if (error)
        size = 0;
    constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
    uint64_t doubled = size > max / 2 ? max : static_cast<uint64_t>(size) * 2;
    return doubled > max - limits::update_backup_margin_bytes ? max : doubled + limits::update_backup_margin_bytes;
}

// The before-update backup, then a whole new journal in phase backup_verified.
Result<UpdatePreparation> create_pre_update_backup(Database const& db, std::string_view running_version,
    std::string_view target_version, std::filesystem::path const& data_dir)
{
    BackupRecord backup = TRY(create_backup(db, BackupOperation::BeforeUpdate, BackupVersions{std::string(running_version), std::string(target_version)}));
    UpdateJournal journal;
    journal.operation_id = new_uuid_v4();
    journal.schema_version = TRY(schema_version(db));
    journal.source_version = std::string(running_version);
    journal.target_version = std::string(target_version);
    journal.phase = update_phase::backup_verified;
    journal.backup_file = backup.location;
    journal.backup_format_version = 1;
    journal.updated_at_epoch = epoch_seconds_now();
    TRY(write_update_journal(data_dir, journal));
    return UpdatePreparation{std::move(backup), std::move(journal)};
}

}

Result<UpdatePreparation> update_prepare_install(AppHandle const& app, Database const& db, TargetVersionArg const& target_arg)
{
    std::string_view const target_version = target_arg.value;
    if (!app.data_dir)
        return internal(app_handle_messages::unknown_path);
    auto running = parse_semver(app.version);
    if (!running)
        return validation(version_format_message(update_messages::running_version_subject));
    auto target = parse_semver(target_version);
    if (!target)
        return validation(version_format_message(update_messages::target_version_subject));
    // The history table holds at most 64 characters of a version: a longer
    // one would pass here and then fail every later start at its history row.
    // A parsed version is ASCII, so its bytes are its characters.
    if (target_version.size() > limits::update_version_chars)
        return validation(update_messages::target_version_too_long);
    if (!is_newer_version(*target, *running))
        return validation(update_messages::target_not_newer);

    TRY(check_database_health(db));
    TRY(check_free_space(db.backups_dir, backup_required_bytes(db.database_path)));
    TRY(begin_update_preparation(db));

    auto prepared = create_pre_update_backup(db, app.version, target_version, *app.data_dir);
    if (prepared.is_error())
        db.update_preparing->store(false);
    return prepared;
}
