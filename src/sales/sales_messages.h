// The sale commands' own texts, as the page shows them. They are part of the
// contract with the page and the tests: change none without a reason.
#pragma once

namespace sales_messages {
// Lines of an order.
inline constexpr char const* too_many_lines_template = "Mỗi đơn được có tối đa {} mặt hàng.";
inline constexpr char const* no_lines = "Đơn hàng chưa có sản phẩm.";
inline constexpr char const* lines_invalid = "Danh sách sản phẩm trong đơn không hợp lệ.";
inline constexpr char const* line_total_too_large = "Thành tiền sản phẩm vượt giới hạn.";

// Open orders.
inline constexpr char const* draft_id_invalid = "Mã tab đơn không hợp lệ.";
inline constexpr char const* draft_label_invalid = "Tên tab đơn không hợp lệ.";
inline constexpr char const* draft_product_missing = "Có hàng hóa trong đơn không còn tồn tại.";

// Fields of a sale.
inline constexpr char const* payment_method_invalid = "Phương thức thanh toán không hợp lệ.";
inline constexpr char const* phone_invalid = "Số điện thoại chứa ký tự không hợp lệ.";
inline constexpr char const* cash_received_invalid = "Tiền khách đưa không hợp lệ.";
inline constexpr char const* debt_customer_required = "Vui lòng nhập tên khách khi bán ghi nợ.";

// Checkout.
inline constexpr char const* product_missing = "Không tìm thấy hàng hóa trong đơn.";
inline constexpr char const* product_stopped_template = "{} đã ngừng bán. Vui lòng xóa khỏi đơn.";
// Placeholders carry no names, so rewording must keep their number and order in step with the
// values the caller passes.
inline constexpr char const* stock_short_template = "{} chỉ còn {} {}. Vui lòng giảm số lượng.";
inline constexpr char const* order_total_too_large = "Tổng tiền đơn vượt giới hạn.";
inline constexpr char const* cash_short = "Tiền khách đưa chưa đủ để hoàn tất đơn.";
inline constexpr char const* stock_changed_template = "Tồn kho {} vừa thay đổi. Vui lòng kiểm tra lại đơn.";
// Ends in a space so that text appended to it stands apart.
inline constexpr char const* sale_movement_reason_prefix = "Bán hàng ";
inline constexpr char const* sale_debt_note_prefix = "Ghi nợ ";

// Orders and history.
inline constexpr char const* order_id_invalid = "Mã đơn bán không hợp lệ.";
// Also the answer of read_sale_order when the order row exists without its payment row.
inline constexpr char const* order_not_found = "Không tìm thấy đơn bán.";
inline constexpr char const* lookup_date_invalid = "Ngày tra cứu không hợp lệ.";
inline constexpr char const* date_range_reversed = "Ngày bắt đầu không được sau ngày kết thúc.";

// Returns.
inline constexpr char const* return_note_too_short = "Vui lòng nhập lý do trả hàng ít nhất 3 ký tự.";
// Covers both an empty list and one longer than sale_lines_max.
inline constexpr char const* return_lines_required = "Vui lòng chọn ít nhất một sản phẩm cần trả.";
// One text for three cases: a line id below 1, a quantity outside 1 to sale_quantity_max, and a
// line named twice.
inline constexpr char const* return_lines_invalid = "Danh sách trả hàng không hợp lệ.";
// The line is looked up by its id and the order's together, so an unknown line and one of another
// sale get the same answer.
inline constexpr char const* return_line_foreign = "Dòng trả hàng không thuộc đơn bán.";
// Filled with the product name stored on the sale line, then the units still returnable: 3 when 5
// were sold and 2 came back.
inline constexpr char const* return_exceeds_template = "{} chỉ còn {} sản phẩm có thể trả.";
// Handed to add_line_amount for each line in turn, before anything is written.
inline constexpr char const* return_total_too_large = "Tổng tiền trả vượt giới hạn.";
// Found only while lines are being written, when the return row and earlier lines may already be
// in; the uncommitted transaction takes them back.
inline constexpr char const* return_stock_too_large = "Tồn kho sau khi trả vượt giới hạn.";
inline constexpr char const* return_movement_reason_template = "Trả hàng {}: {}";
}
