// The goods-in receipts' own texts, as the page shows them. Part of the
// contract with the page and the tests: change none without a reason.
#pragma once

namespace purchase_messages {
inline constexpr char const* no_lines = "Phiếu nhập chưa có hàng hóa.";
inline constexpr char const* too_many_lines_template = "Mỗi phiếu được có tối đa {} mặt hàng.";
inline constexpr char const* payment_status_invalid = "Trạng thái thanh toán không hợp lệ.";
inline constexpr char const* lines_invalid = "Danh sách hàng nhập không hợp lệ.";
inline constexpr char const* line_total_too_large = "Thành tiền hàng nhập vượt giới hạn.";
inline constexpr char const* date_invalid = "Ngày nhập không hợp lệ.";
inline constexpr char const* product_missing = "Có hàng hóa trong phiếu không còn tồn tại.";
inline constexpr char const* stock_too_large_template = "Tồn kho {} sau khi nhập vượt giới hạn.";
inline constexpr char const* total_too_large = "Tổng tiền phiếu nhập vượt giới hạn.";
inline constexpr char const* stock_changed_template = "Tồn kho {} vừa thay đổi. Vui lòng kiểm tra lại phiếu.";

// Fixed texts of a receipt.
inline constexpr char const* unnamed_supplier = "Nhà cung cấp chưa ghi tên";
inline constexpr char const* movement_reason_prefix = "Nhập hàng ";
inline constexpr char const* supplier_entry_note_prefix = "Chưa trả ";

// Reads.
inline constexpr char const* receipt_id_invalid = "Mã phiếu nhập không hợp lệ.";
inline constexpr char const* receipt_not_found = "Không tìm thấy phiếu nhập.";
inline constexpr char const* date_range_invalid = "Ngày bắt đầu không được sau ngày kết thúc.";
}
