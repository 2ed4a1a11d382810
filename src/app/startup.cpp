#include "app/startup.h"

#include "config/package_version.h"

#include "lib/error.h"
#include "lib/paths.h"
#include "today/backup_adoption.h"
#include "today/restore_leftovers.h"
#include "products/product_images.h"
#include "update/completion.h"
#include "update/updater.h"

#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

AppHandle headless_app_handle()
{
    return AppHandle{resolve_data_dir(), std::string(package_version())};
}

SetupOutcome setup_core(AppHandle const& app)
{
    if (!app.data_dir)
        return SetupFailure{app_handle_messages::unknown_path};
    std::filesystem::path const data_dir = *app.data_dir;

    // Before the database is opened: a journal in phase install_requested
    // for this version moves to migrating.
    if (auto marked = mark_update_migrating(data_dir, app.version); marked.is_error())
        return SetupFailure{startup_messages::setup_journal_read_failed + debug_form(marked.error())};

    // Packages of updates that finished (this start may be the restart into
    // the new version), failed or were abandoned; one a process still holds
    // stays.
    (void)remove_abandoned_update_packages(data_dir / "updates");

    bool const had_database = std::filesystem::exists(database_file_path(data_dir));
    auto db = init_database(data_dir);
    if (db.is_error()) {
        std::string debug = debug_form(db.error());
        // The database message is what stops the start, whatever this write does.
        (void)mark_update_recovery_required(data_dir, debug);
        std::string cause = is_disk_full(db.error()) ? startup_messages::setup_disk_full : "";
        return SetupFailure{startup_messages::setup_database_failed + cause + debug};
    }

    // What an interrupted restore or backup left goes once the live file has
    // passed the checks; beside a database created just now it stays.
    if (had_database)
        remove_interrupted_leftovers(db.value().database_path.parent_path(), db.value().backups_dir);

    // Verified copies whose history row was never written, also beside a
    // database created just now (an emptied or deleted file): the shop's
    // backups must stay restorable. A failure only delays them to the next
    // start, so it does not stop this one.
    (void)adopt_unlisted_backups(db.value());

    // A failure here drops the Database: it is never registered.
    if (auto finished = finish_pending_update(data_dir, app.version, db.value()); finished.is_error())
        return SetupFailure{startup_messages::setup_finish_update_failed + debug_form(finished.error())};

    // Pictures of a write that crashed before its COMMIT. Only wasted space,
    // so a failure to look does not stop the start.
    (void)remove_orphan_picture_files(db.value());

    return db.release_value();
}

void exit_on_setup_failure(std::string const& text)
{
    std::string line = std::string(startup_messages::setup_failure_line) + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::exit(101);
}

void keep_freed_memory_for_reuse()
{
    mallopt(M_MMAP_THRESHOLD, 128 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

void return_freed_memory()
{
    malloc_trim(0);
}
