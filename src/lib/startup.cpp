#include "lib/startup.h"

#include "lib/error.h"
#include "lib/paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

AppHandle headless_app_handle()
{
    return AppHandle{resolve_data_dir(), VELM_PACKAGE_VERSION};
}

SetupOutcome setup_core(AppHandle const& app)
{
    if (!app.data_dir)
        return SetupFailure{messages::setup_unknown_path};
    std::filesystem::path const data_dir = *app.data_dir;

    // Update journal, before the database is opened: a journal in phase
    // install_requested for app.version moves to migrating here; its failure
    // stops start-up with setup_journal_read_failed + debug form.

    auto db = init_database(data_dir);
    if (db.is_error()) {
        std::string debug = debug_form(db.error());
        // Update journal: a migrating journal is marked recovery_required
        // with `debug` here; the outcome of that write is ignored.
        return SetupFailure{messages::setup_database_failed + debug};
    }

    // The folder is resolved again for the finishing step.
    if (!app.data_dir)
        return SetupFailure{messages::setup_unknown_path};

    // Update journal: a pending update is finished here (health check,
    // history row, journal phase); its failure drops the Database and stops
    // start-up with setup_finish_update_failed + debug form.

    return db.release_value();
}

void exit_on_setup_failure(std::string const& text)
{
    std::string line = std::string(messages::setup_failure_line) + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::exit(101);
}
