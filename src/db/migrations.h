// Brings a database file to the current schema version in one write
// transaction: a new file is built and seeded, an older one upgraded with its
// data, a newer one refused untouched.
#pragma once

#include "lib/error.h"

#include <cstdint>
#include <filesystem>

namespace db_messages {
// {} is the stored version.
inline constexpr char const* schema_newer_template
    = "Dữ liệu được tạo bởi phiên bản mới hơn (schema {}). Hãy cài đúng phiên bản VELM Compact trước khi tiếp tục.";
}

Result<void> migrate_database(std::filesystem::path const& path);

// The same runner stopped after migration `last`; tests use it to build the
// files that earlier releases wrote. A file already past `last` is left as it
// is (unless it is newer than the current version, which is refused).
Result<void> migrate_database_to(std::filesystem::path const& path, int64_t last);
