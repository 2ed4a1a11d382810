// Backups: complete copies of the live database written by VACUUM INTO into
// the backups folder, verified by reopening them, and logged in
// backup_history, the only index of the backups. A copy that passed
// verification is never deleted; history rows are only ever added.
#pragma once

#include "db/connection.h"
#include "db/database.h"
#include "lib/error.h"
#include "today/today_contract.h"
#include "today/today_messages.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct BackupVersions {
    std::string source;
    std::string target;
};

// operation: Backup, SafetyBackup or BeforeUpdate (with versions).
// The update-preparation flag is read once, after the copy was written and
// verified (or failed), and never for BeforeUpdate.
Result<BackupRecord> create_backup(Database const& db, BackupOperation operation, std::optional<BackupVersions> const& versions);

// The newest rows first (created_at, then id, descending), at most limit.
Result<std::vector<BackupRecord>> list_backups(Connection const& conn, int64_t limit);

// Nothing when the file is a usable database of this program, else Validation.
Result<void> verify_backup_file(std::filesystem::path const& path);
// The same without the structure check (PRAGMA quick_check), for a file
// whose structure is checked by a later step anyway.
Result<void> verify_backup_format(std::filesystem::path const& path);

// One backup_history row on an open transaction; the id it was given.
Result<int64_t> insert_backup_row(Connection const& conn, std::string_view file_name, std::string_view location,
                                  std::string_view status, BackupOperation operation, std::string_view error_message);
Result<BackupRecord> record_backup_success(std::filesystem::path const& database_path, std::string_view file_name,
                                           std::string_view location, BackupOperation operation);
Result<void> record_backup_failure(std::filesystem::path const& database_path, std::string_view file_name,
                                   std::string_view location, BackupOperation operation, std::string_view error_message);

// The backup_history row of that id; none is an internal failure, since
// every caller has just written or found it.
Result<BackupRecord> query_backup_by_id(Connection const& conn, int64_t id);

// The name parts of the copies, shared by their maker and by start-up's
// adoption, which reads them back.
inline constexpr std::string_view backup_name_prefix = "velm-sao-luu";
inline constexpr std::string_view safety_backup_name_prefix = "velm-truoc-phuc-hoi";
inline constexpr std::string_view update_backup_name_prefix = "velm-truoc-cap-nhat-";
inline constexpr std::string_view update_versions_separator = "-sang-";
// The file-name prefix of an operation.
std::string backup_file_prefix(BackupOperation operation, std::optional<BackupVersions> const& versions);
