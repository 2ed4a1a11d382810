// Decides whether the database file may be used: sound structure, exactly
// the current schema version, the tables the program cannot run without, no
// broken reference, and the reads of the first screens answer. Read-only.
#pragma once

#include "db/database.h"
#include "db/db_messages.h"
#include "lib/error.h"

// Only the first problem found is reported.
Result<void> check_database_health(Database const& db);
