// The database layer's texts: the update guard's refusals, the start-up's
// schema and health refusals, as the page and the start-up line show them.
#pragma once

namespace db_messages {
inline constexpr char const* update_in_progress = "Ứng dụng đang chuẩn bị cập nhật. Vui lòng chờ trong giây lát.";
inline constexpr char const* update_already_preparing = "Một lần cập nhật khác đang được chuẩn bị.";

// {} is the stored version.
inline constexpr char const* schema_newer_template
    = "Dữ liệu được tạo bởi phiên bản mới hơn (schema {}). Hãy cài đúng phiên bản VELM Compact trước khi tiếp tục.";

inline constexpr char const* health_quick_check_failed = "Dữ liệu ứng dụng không vượt qua kiểm tra an toàn.";
inline constexpr char const* health_version_template = "Phiên bản dữ liệu {} không tương thích với ứng dụng này.";
inline constexpr char const* health_missing_table_template = "Dữ liệu ứng dụng thiếu bảng bắt buộc: {}.";
inline constexpr char const* health_broken_reference = "Dữ liệu có liên kết không hợp lệ sau khi nâng cấp.";
}
