// Brings a database file to the current schema version in one write
// transaction: a new file is built and seeded, an older one upgraded with its
// data, a newer one refused untouched.
#pragma once

#include "db/db_messages.h"
#include "db/schema_objects.h"
#include "lib/error.h"

#include <cstdint>
#include <filesystem>
#include <vector>

Result<void> migrate_database(std::filesystem::path const& path);

// The same runner stopped after migration `last`; tests use it to build the
// files that earlier releases wrote. A file already past `last` is left as it
// is (unless it is newer than the current version, which is refused).
Result<void> migrate_database_to(std::filesystem::path const& path, int64_t last);

// The schema the migrations up to `version` build (0 or less: only the
// version table), made on a database in memory: what a file of that version
// written by this program holds, object by object.
Result<std::vector<SchemaObject>> schema_built_by_migrations(int64_t version);
