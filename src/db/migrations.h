// Brings a database file to the current schema version in one write
// transaction: a new file is built and seeded, an older one upgraded with its
// data, a newer one refused untouched.
#pragma once

#include "db/db_messages.h"
#include "lib/error.h"

#include <cstdint>
#include <filesystem>

Result<void> migrate_database(std::filesystem::path const& path);

// The same runner stopped after migration `last`; tests use it to build the
// files that earlier releases wrote. A file already past `last` is left as it
// is (unless it is newer than the current version, which is refused).
Result<void> migrate_database_to(std::filesystem::path const& path, int64_t last);
