// The program's guard rails around the shell's self-updater: the commands
// the page calls at fixed points of an update (free space before the
// download; checks, the before-update backup and a new journal before the
// install; the journal's install_requested and failed phases).
//
// The flag update_preparing of Database: set by an atomic exchange in
// update_prepare_install once every check has passed; cleared when the
// backup or the journal write after it fails, and by
// update_mark_install_failed on every outcome once the data folder is
// known; otherwise it stays set until the process ends.
#pragma once

#include "contract/arguments.h"
#include "db/database.h"
#include "lib/app_handle.h"
#include "today/today_contract.h"
#include "update/journal.h"
#include "update/update_messages.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct UpdatePreflight {
    uint64_t available_bytes = 0;
    uint64_t required_bytes = 0;

    static constexpr auto fields()
    {
        using T = UpdatePreflight;
        return field_table("UpdatePreflight", field<&T::available_bytes>("availableBytes"),
                           field<&T::required_bytes>("requiredBytes"));
    }
};

struct UpdatePreparation {
    BackupRecord backup;
    UpdateJournal journal;

    static constexpr auto fields()
    {
        using T = UpdatePreparation;
        return field_table("UpdatePreparation", field<&T::backup>("backup"), field<&T::journal>("journal"));
    }
};

namespace limits {
inline constexpr uint64_t update_download_required_bytes = 536'870'912;  // 512 MiB
inline constexpr uint64_t update_backup_margin_bytes = 134'217'728;      // 128 MiB
// The history table's limit on either version text.
inline constexpr size_t update_version_chars = 64;
}

Result<UpdatePreflight> update_preflight_download(AppHandle const& app);
Result<UpdatePreparation> update_prepare_install(AppHandle const& app, Database const& db, TargetVersionArg const& target_version);
Result<UpdateJournal> update_mark_installing(AppHandle const& app, TargetVersionArg const& target_version);
Result<UpdateJournal> update_mark_install_failed(AppHandle const& app, Database const& db, TargetVersionArg const& target_version,
    ErrorMessageArg const& error_message);

// The free bytes of the volume that holds `folder` (statvfs: units free to
// an unprivileged user times the unit size); the nearest existing folder
// above it stands in for one that does not exist yet.
Result<uint64_t> volume_free_space(std::filesystem::path const& folder);

// Validation with the shortfall in whole MiB, rounded up, when too little.
Result<UpdatePreflight> check_free_space(std::filesystem::path const& folder, uint64_t required);

// The journal of the preparation for `target`, whatever its phase.
Result<UpdateJournal> find_pending_update(std::filesystem::path const& data_dir, std::string_view target);

