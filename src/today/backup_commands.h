// The two backup commands whose bodies belong to the dispatcher.
#pragma once

#include "db/database.h"
#include "lib/error.h"
#include "today/today_contract.h"

#include <vector>

// The newest 100 history rows.
Result<std::vector<BackupRecord>> backups_list(Database const& db);
// A backup the user asks for.
Result<BackupRecord> backup_create(Database const& db);
