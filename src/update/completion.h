// The three update steps of every start, run by the setup hook before any
// command can run. They tell from the running version which side of an update
// this process is on and settle the journal:
//   install_requested -> migrating          (new version, before the database is opened)
//   migrating -> recovery_required          (the database could not be initialised)
//   migrating -> successful                 (new version, database opened and checked)
//   install_requested -> failed             (old version started again)
// Both finishing branches insert the history row before the journal is
// written, so a failure between the two repeats the branch at the next start.
#pragma once

#include "db/database.h"
#include "update/update_messages.h"

#include <filesystem>
#include <string_view>

Result<void> mark_update_migrating(std::filesystem::path const& data_dir, std::string_view running_version);
Result<void> mark_update_recovery_required(std::filesystem::path const& data_dir, std::string_view failure_text);
Result<void> finish_pending_update(std::filesystem::path const& data_dir, std::string_view running_version, Database const& db);
