// What an interrupted restore or backup leaves behind, and its removal at
// start-up. A leftover is never used in place of the live file: it is
// removed only once the live file has passed the start-up checks.
//
//   beside the database:  "restore-{uuid}.tmp" (the working copy, with its
//                         "-wal", "-shm" and "-journal"), and
//                         "before-restore-{uuid}.tmp" (the set-aside name)
//   in the backups folder: "{backup name}.tmp" (a copy not yet verified)
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The name under which a backup is written before it is verified.
std::filesystem::path backup_temporary_path(std::filesystem::path const& backup_file);

// Whether a file name is one of the leftovers above.
bool is_restore_leftover(std::string const& file_name);
bool is_backup_leftover(std::string const& file_name);

// Removes the leftovers; answers the names that could not be removed.
std::vector<std::string> remove_interrupted_leftovers(std::filesystem::path const& data_dir, std::filesystem::path const& backups_dir);
