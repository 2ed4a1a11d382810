// Backups that no history row lists: a copy verified and given its name,
// whose row was never written (the process died at the commit, another
// connection held the write lock too long, a new database replaced the
// shop's). Start-up adopts them so every verified copy stays restorable.
#pragma once

#include "db/database.h"
#include "lib/error.h"
#include "today/today_contract.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The operation a file name of the program's own backup form stands for
// (Backup, SafetyBackup, BeforeUpdate), none for any other name:
//   velm-sao-luu-YYYYMMDD-HHMMSS-xxxxxxxx.sqlite3
//   velm-truoc-phuc-hoi-YYYYMMDD-HHMMSS-xxxxxxxx.sqlite3
//   velm-truoc-cap-nhat-{source}-sang-{target}-YYYYMMDD-HHMMSS-xxxxxxxx.sqlite3
// (x: a lower-case hexadecimal digit).
std::optional<BackupOperation> backup_operation_of(std::string_view file_name);

// Each regular file of the backups folder with such a name and no restorable
// history row (status success, a backup operation, the same file name) that
// is an SQLite file in rollback-journal mode without side files, as the
// copies are, and passes verify_backup_file gets a success row: its name, its path as
// location and its modification time (local time, milliseconds) as
// created_at, oldest first. No file is ever changed, moved or removed. A
// copy that fails verification (a schema the migrations do not make among
// its reasons) stays as it is, a line on standard error names it and why,
// and it is looked at again at the next start. Answers the rows written.
Result<std::vector<BackupRecord>> adopt_unlisted_backups(Database const& db);
