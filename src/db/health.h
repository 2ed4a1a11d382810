// Decides whether the database file may be used: sound structure, exactly
// the current schema version, the tables the program cannot run without, no
// broken reference, and the reads of the first screens answer. Read-only.
#pragma once

#include "db/database.h"
#include "lib/error.h"

namespace db_messages {
inline constexpr char const* health_quick_check_failed = "Dữ liệu ứng dụng không vượt qua kiểm tra an toàn.";
inline constexpr char const* health_version_template = "Phiên bản dữ liệu {} không tương thích với ứng dụng này.";
inline constexpr char const* health_missing_table_template = "Dữ liệu ứng dụng thiếu bảng bắt buộc: {}.";
inline constexpr char const* health_broken_reference = "Dữ liệu có liên kết không hợp lệ sau khi nâng cấp.";
}

// Only the first problem found is reported.
Result<void> check_database_health(Database const& db);
