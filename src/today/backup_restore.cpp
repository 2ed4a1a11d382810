// Replaces the live database file by a chosen backup without ever losing
// the shop's data. The rules the choreography keeps, whatever step a crash
// or a full disk stops it at:
//   (1) the database file is never absent: the restored file replaces it by
//       one rename(2), and the old file keeps a second name (a hard link, or
//       a full synced copy) until the swap took effect;
//   (2) the restored file is complete before it becomes live: migrated, the
//       backup history carried into it with the safety copy's row and the
//       restore row, and passing the start-up health check, then synced
//       with its folder; else nothing is swapped;
//   (3) the restored file's "-wal" and "-shm" never meet the old file: both
//       files are checkpointed and their side files removed before the swap;
//   (4) a working copy or set-aside name left by a crash is found and
//       removed at the next start (restore_leftovers.h).
// Success is answered only once the swap took effect; after it only the
// removal of the set-aside name can fail, and that name then stays.
#include "today/today_commands.h"
#include "today/today_messages.h"

#include "contract/record_rows.h"

#include "db/health.h"
#include "db/migrations.h"
#include "lib/files.h"
#include "lib/message_template.h"
#include "lib/test_seam.h"
#include "lib/text.h"
#include "lib/uuid.h"
#include "today/backup_files.h"
#include "today/today_selects.h"

#include <algorithm>
#include <iostream>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view confirmation_text = "PHỤC HỒI";
constexpr int64_t carried_history_rows = 500;

AppError restore_prepare_error(AppError const& error) { return validation(fill_template(today_messages::restore_prepare_template, {io_error_reason(error)})); }

fs::path side_file(fs::path const& database_path, char const* suffix) { return fs::path(database_path.native() + suffix); }

void remove_with_side_files(fs::path const& path)
{
    remove_quietly(path);
    remove_quietly(side_file(path, "-wal"));
    remove_quietly(side_file(path, "-shm"));
}

// The newest rows, always with the safety copy's: rows stamped later than
// now (a clock that once ran ahead) must not push it out of the carried
// history, or the data the restore replaces could never be restored.
Result<std::vector<BackupRecord>> list_backup_history_for_restore(fs::path const& database_path, BackupRecord const& safety)
{
    Connection conn = TRY(open_connection(database_path));
    std::vector<BackupRecord> history = TRY(list_backups(conn, carried_history_rows));
    bool const carried = std::any_of(history.begin(), history.end(), [&](BackupRecord const& row) { return row.id == safety.id; });
    if (!carried) {
        if (history.size() >= size_t(carried_history_rows))
            history.pop_back();
        history.push_back(safety);  // the oldest stamp of the list, so it goes last
    }
    return history;
}

Result<void> checkpoint_wal(fs::path const& database_path)
{
    auto run = [&]() -> Result<void> {
        Connection conn = TRY(open_connection(database_path));
        return exec_script(conn.get(), "PRAGMA wal_checkpoint(TRUNCATE);");
    };
    if (auto done = run(); done.is_error())
        return internal(done.error().message);
    return {};
}

// After the checkpoint and the close of its last connection a file's log is
// gone or empty; its side files can then go without losing a change.
Result<void> drop_empty_side_files(fs::path const& path)
{
    std::error_code error;
    fs::path wal = side_file(path, "-wal");
    if (fs::exists(wal, error) && fs::file_size(wal, error) > 0)
        return app_error_from_io(error ? error : std::make_error_code(std::errc::device_or_resource_busy));
    if (error)
        return app_error_from_io(error);
    remove_quietly(wal);
    remove_quietly(side_file(path, "-shm"));
    return {};
}

Result<BackupRecord> find_restorable_backup(Database const& db, int64_t id)
{
    Connection conn = TRY(open_connection(db.database_path));
    auto row = record_by_id<BackupRecord>(conn.get(), today_selects::restorable_backup, id);
    if (row.is_error())
        return internal(row.error().message);
    if (!row.value())
        return not_found(today_messages::restore_backup_not_found);
    return *row.value();
}

}  // namespace

// The chosen file by its stored name inside the backups folder, resolved:
// a name with "..", an absolute name or a link that leads out is refused.
Result<fs::path> locate_backup_file(Database const& db, std::string const& file_name)
{
    std::error_code error;
    fs::path folder = fs::canonical(db.backups_dir, error);
    if (error)
        return validation(today_messages::restore_folder_missing);
    fs::path file = fs::canonical(db.backups_dir / file_name, error);
    if (error)
        return validation(today_messages::restore_file_missing);
    if (!file.has_parent_path() || file == file.root_path())
        return validation(today_messages::restore_file_outside);
    fs::path parent = file.parent_path();
    if (!std::equal(parent.begin(), parent.end(), folder.begin(), folder.end()))
        return validation(today_messages::restore_file_outside);
    // SQLite's open of a named pipe waits for a writer for ever: only a
    // regular file is looked into.
    if (open_for_reading(file).is_error())
        return validation(today_messages::restore_file_not_regular);
    return file;
}

namespace {

// Carried rows keep their own time stamps and get new ids; a row with the
// same location and time is taken as already present.
Result<BackupRecord> record_restore_tx(fs::path const& database_path, std::vector<BackupRecord> const& history,
                                       std::string_view file_name, std::string_view location)
{
    auto run = [&]() -> Result<BackupRecord> {
        Connection conn = TRY(open_connection(database_path));  // declared first, so it closes last
        WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
        Statement carry = TRY(Statement::prepare(conn.get(),
            "INSERT INTO backup_history\n"
            "                    (file_name, location, status, operation, error_message, created_at)\n"
            "                 SELECT ?1, ?2, ?3, ?4, ?5, ?6\n"
            "                 WHERE NOT EXISTS (\n"
            "                    SELECT 1 FROM backup_history WHERE location = ?2 AND created_at = ?6\n"
            "                 )"));
        for (BackupRecord const& record : history) {
            TRY(carry.bind_all(record.file_name, record.location, record.status, record.operation, record.error_message,
                record.created_at));
            TRY(carry.exec());
            carry.reset();
        }
        int64_t id = TRY(insert_backup_row(conn, file_name, location, "success", BackupOperation::Restore, ""));
        BackupRecord restored = TRY(query_backup_by_id(conn, id));
        TRY(tx.commit());
        return restored;
    };
    auto restored = run();
    if (restored.is_error())
        return internal(restored.error().message);
    return restored;
}

// The working copy made ready to become the live file: migrated, history
// written into it, passing the start-up health check, checkpointed without
// side files, synced. A refusal of the migration or of the health check is
// the incompatibility message.
Result<BackupRecord> prepare_working_copy(Database const& db, fs::path const& working, std::vector<BackupRecord> const& history,
                                          BackupRecord const& chosen)
{
    // A full disk is named as such, not taken for an incompatible file.
    auto incompatible = [](AppError const& error) {
        if (is_disk_full(error))
            return error;
        return validation(fill_template(today_messages::restore_incompatible_template, {debug_form(error)}));
    };
    if (auto migrated = migrate_database(working); migrated.is_error())
        return incompatible(migrated.error());
    test_seam("restore.migrated");
    BackupRecord restored = TRY(record_restore_tx(working, history, chosen.file_name, chosen.location));
    test_seam("restore.recorded");
    Database candidate = db;
    candidate.database_path = working;
    if (auto healthy = check_database_health(candidate); healthy.is_error())
        return incompatible(healthy.error());
    TRY(checkpoint_wal(working));
    if (auto dropped = drop_empty_side_files(working); dropped.is_error())
        return restore_prepare_error(dropped.error());
    if (auto synced = sync_file(working); synced.is_error())
        return restore_prepare_error(synced.error());
    if (auto synced = sync_folder(working.parent_path()); synced.is_error())
        return restore_prepare_error(synced.error());
    return restored;
}

// A second name for the live file. A hard link costs nothing; a file
// system without links gets a full synced copy.
Result<void> set_aside(fs::path const& database_path, fs::path const& aside)
{
    if (link_file(database_path, aside).is_error())
        TRY(copy_file_synced(database_path, aside));
    return sync_folder(aside.parent_path());
}

}

Result<BackupRecord> backup_restore(Database const& db, RestoreBackupInput const& input)
{
    if (input.backup_id < 1 || trim_white_space(input.confirmation) != confirmation_text)
        return validation(today_messages::restore_confirmation_required);
    BackupRecord chosen = TRY(find_restorable_backup(db, input.backup_id));
    fs::path source = TRY(locate_backup_file(db, chosen.file_name));
    TRY(verify_backup_file(source));

    // The guard is met here, before any file is moved.
    BackupRecord safety = TRY(create_backup(db, BackupOperation::SafetyBackup, std::nullopt));
    test_seam("restore.safety_copied");
    std::vector<BackupRecord> history = TRY(list_backup_history_for_restore(db.database_path, safety));
    TRY(checkpoint_wal(db.database_path));

    fs::path const folder = db.database_path.parent_path();
    fs::path const working = folder / ("restore-" + new_uuid_v4() + ".tmp");
    if (auto copied = copy_file_synced(source, working); copied.is_error())
        return restore_prepare_error(copied.error());
    test_seam("restore.copied");
    // The working copy's structure is checked by the health check below,
    // after its migration: a second quick_check of 200 MB here would cost a
    // third of a backup and find nothing more.
    if (auto verified = verify_backup_format(working); verified.is_error()) {
        remove_with_side_files(working);
        return verified.release_error();
    }
    auto prepared = prepare_working_copy(db, working, history, chosen);
    if (prepared.is_error()) {
        remove_with_side_files(working);
        return prepared.release_error();
    }

    fs::path const aside = folder / ("before-restore-" + new_uuid_v4() + ".tmp");
    Result<void> paused = drop_empty_side_files(db.database_path);
    if (!paused.is_error())
        paused = set_aside(db.database_path, aside);
    if (paused.is_error()) {
        remove_quietly(aside);
        remove_with_side_files(working);
        return validation(fill_template(today_messages::restore_pause_template, {io_error_reason(paused.error())}));
    }
    test_seam("restore.set_aside");
    if (auto swapped = rename_file(working, db.database_path); swapped.is_error()) {
        remove_quietly(aside);
        remove_with_side_files(working);
        return validation(fill_template(today_messages::restore_replace_template, {io_error_reason(swapped.error())}));
    }
    // The swap took effect; nothing below can undo it.
    (void)sync_folder(folder);
    test_seam("restore.swapped");
    remove_quietly(side_file(db.database_path, "-wal"));
    remove_quietly(side_file(db.database_path, "-shm"));
    if (auto removed = remove_file(aside); removed.is_error())
        std::cerr << "Restore: the previous data stays in " << aside.filename().string() << ": "
                  << debug_form(removed.error()) << "\n";
    return prepared.release_value();
}
