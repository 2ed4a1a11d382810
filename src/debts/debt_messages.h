// The debt books' own texts, as the page shows them. Part of the contract
// with the page and the tests: change none without a reason.
#pragma once

namespace debt_messages {
inline constexpr char const* party_kind_invalid = "Loại sổ nợ không hợp lệ.";
inline constexpr char const* required_template = "{} là bắt buộc.";
inline constexpr char const* too_long_template = "{} tối đa {} ký tự.";

// Field labels for the two templates above.
inline constexpr char const* account_name_label = "Tên người nợ";
inline constexpr char const* phone_label = "Số điện thoại";
inline constexpr char const* note_label = "Ghi chú";
inline constexpr char const* adjustment_reason_label = "Lý do điều chỉnh";

inline constexpr char const* account_exists_template = "{} đã có trong sổ nợ.";
inline constexpr char const* account_not_found = "Không tìm thấy người nợ.";
inline constexpr char const* account_id_invalid = "Người nợ không hợp lệ.";

inline constexpr char const* operation_invalid = "Loại giao dịch nợ không hợp lệ.";
inline constexpr char const* amount_invalid = "Số tiền phải lớn hơn 0 và trong giới hạn cho phép.";
inline constexpr char const* balance_after_too_large = "Số dư sau giao dịch vượt giới hạn.";
inline constexpr char const* payment_above_balance_template = "Số tiền không được vượt quá số dư hiện tại ({} đồng).";
inline constexpr char const* new_balance_invalid = "Số dư điều chỉnh không hợp lệ.";
inline constexpr char const* new_balance_unchanged = "Số dư mới phải khác số dư hiện tại.";
inline constexpr char const* balance_changed = "Số dư vừa thay đổi. Vui lòng tải lại và thử lại.";
inline constexpr char const* transaction_not_found = "Không tìm thấy giao dịch nợ.";
}
