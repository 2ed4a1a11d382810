// The texts of the Today page's commands, the period report and the restore,
// as the page shows them. They are part of the contract with the page and
// the tests: change none without a reason.
#pragma once

namespace today_messages {
// Expenses.
inline constexpr char const* expense_amount_invalid = "Số tiền chi phải lớn hơn 0 và nằm trong giới hạn cho phép.";
inline constexpr char const* expense_category_invalid = "Loại chi không hợp lệ.";
inline constexpr char const* expense_description_required = "Vui lòng nhập nội dung khoản chi.";

// Period report.
inline constexpr char const* report_dates_invalid = "Từ ngày và Đến ngày phải là ngày hợp lệ.";
inline constexpr char const* report_dates_reversed = "Từ ngày không được sau Đến ngày.";
inline constexpr char const* report_range_too_long = "Khoảng thời gian báo cáo tối đa 10 năm.";

// Restore.
inline constexpr char const* restore_confirmation_required = "Vui lòng nhập đúng PHỤC HỒI để xác nhận thay thế dữ liệu hiện tại.";
inline constexpr char const* restore_backup_not_found = "Không tìm thấy bản sao lưu có thể phục hồi.";
inline constexpr char const* restore_folder_missing = "Không tìm thấy thư mục sao lưu.";
inline constexpr char const* restore_file_missing = "Tệp sao lưu không còn tồn tại.";
inline constexpr char const* restore_file_outside = "Tệp phục hồi không nằm trong thư mục sao lưu an toàn.";
inline constexpr char const* restore_file_not_regular = "Bản sao lưu đã chọn không phải là một tệp thông thường.";
// {} is the reason of the file-system failure (io_error_reason, src/lib/error.h).
inline constexpr char const* restore_prepare_template = "Không thể chuẩn bị dữ liệu phục hồi: {}.";
inline constexpr char const* restore_pause_template = "Không thể tạm dừng dữ liệu hiện tại để phục hồi: {}.";
inline constexpr char const* restore_replace_template = "Không thể thay thế dữ liệu hiện tại: {}.";
// {} is the debug form of the refusal.
inline constexpr char const* restore_incompatible_template = "Bản sao lưu không tương thích; dữ liệu hiện tại đã được giữ nguyên ({}).";
}

namespace backup_messages {
inline constexpr char const* backup_write_failed = "Không thể ghi tệp sao lưu. Hãy kiểm tra dung lượng và quyền ghi thư mục dữ liệu.";
inline constexpr char const* backup_unreadable = "Không thể đọc tệp sao lưu đã chọn.";
inline constexpr char const* backup_check_failed = "Không thể kiểm tra bản sao lưu.";
inline constexpr char const* backup_corrupt = "Bản sao lưu bị lỗi và không thể dùng để phục hồi.";
inline constexpr char const* backup_format_unreadable = "Bản sao lưu không đúng định dạng.";
inline constexpr char const* backup_not_ours = "Bản sao lưu không đúng định dạng VELM Compact.";
// {} names the object that the program's migrations do not make, or make
// otherwise, for the copy's version (schema_object_label, src/db/schema_objects.h).
inline constexpr char const* backup_schema_foreign_template
    = "Bản sao lưu có cấu trúc dữ liệu không do VELM Compact tạo ra ({}) nên không thể dùng để phục hồi.";
}
