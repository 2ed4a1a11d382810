// The catalogue's own texts, as the page shows them. They are part of the
// contract with the page and the tests: change none without a reason.
#pragma once

namespace catalogue_messages {
// Product fields.
inline constexpr char const* product_name_required = "Vui lòng nhập tên hàng.";
// Answers a price outside 1 to 1,000,000,000,000; the upper limit is not spelled out in the text.
inline constexpr char const* sale_price_invalid = "Giá bán phải lớn hơn 0 và nằm trong giới hạn cho phép.";
// Unlike the sale price, the cost may be 0, so it takes a negative value or one above price_max to
// get here.
inline constexpr char const* latest_cost_invalid = "Giá nhập gần nhất không hợp lệ.";
// One text for two fields: either stock or low_stock outside 0 to 1,000,000,000 leads here.
inline constexpr char const* stock_levels_invalid = "Số lượng tồn hoặc mức cảnh báo không hợp lệ.";
inline constexpr char const* product_status_invalid = "Trạng thái hàng hóa không hợp lệ.";
// The name was empty after cleaning; a name given but absent from the units table gets
// main_unit_missing instead.
inline constexpr char const* main_unit_required = "Vui lòng chọn đơn vị chính.";
// The 2 is typed into the text, so it has to change together with
// limits::conversion_units_per_product.
inline constexpr char const* too_many_conversion_units = "Mỗi hàng hóa được khai báo tối đa 2 đơn vị quy đổi.";
inline constexpr char const* conversion_unit_required = "Tên đơn vị quy đổi không được để trống.";
// Sameness is judged on normalize_name keys, so units differing merely in case or accents trigger
// it.
inline constexpr char const* conversion_units_not_distinct = "Các đơn vị quy đổi phải khác nhau và khác đơn vị chính.";
inline constexpr char const* conversion_factor_invalid = "Hệ số quy đổi phải lớn hơn 0.";
// The same range as the main price, 1 to price_max; the first faulty entry ends the check.
inline constexpr char const* conversion_price_invalid = "Giá bán đơn vị quy đổi phải lớn hơn 0 và nằm trong giới hạn cho phép.";
inline constexpr char const* main_unit_missing = "Đơn vị chính chưa tồn tại.";
// Returned as a conflict, where the field checks return validation errors.
inline constexpr char const* barcode_taken = "Mã vạch này đã được dùng cho một hàng hóa khác.";
// An internal error, reached after every number from 1 to 999,999 proved taken for the prefix.
inline constexpr char const* product_code_exhausted = "Không thể sinh mã hàng duy nhất.";

// Products.
inline constexpr char const* product_not_found = "Không tìm thấy hàng hóa.";
inline constexpr char const* product_id_invalid = "Mã hàng hóa không hợp lệ.";
// The {} is a placeholder for the limit, so a rewording has to keep exactly one.
inline constexpr char const* too_many_images_template = "Mỗi hàng hóa được lưu tối đa {} ảnh.";
inline constexpr char const* cover_image_invalid = "Ảnh đại diện không hợp lệ.";
inline constexpr char const* retained_images_invalid = "Danh sách ảnh giữ lại không hợp lệ.";
inline constexpr char const* retained_image_foreign = "Có ảnh không thuộc hàng hóa đang sửa.";
inline constexpr char const* initial_stock_reason = "Tồn kho ban đầu";

// Picture files.
inline constexpr char const* images_total_too_large = "Tổng dung lượng ảnh vượt quá 20 MB.";
inline constexpr char const* image_size_invalid = "Mỗi ảnh phải có dung lượng từ 1 byte đến 5 MB.";
inline constexpr char const* image_type_unsupported = "Chỉ hỗ trợ ảnh JPEG, PNG hoặc WebP hợp lệ.";
inline constexpr char const* image_type_mismatch = "Định dạng khai báo của ảnh không khớp nội dung tệp.";
// The picture's width × height, then the limit in millions of pixels.
inline constexpr char const* image_pixels_too_many_template = "Ảnh quá lớn ({} điểm ảnh). Chỉ nhận ảnh tối đa {} triệu điểm ảnh, như ảnh chụp bằng điện thoại.";
inline constexpr char const* image_pixels_too_many_stored = "Ảnh đã lưu có quá nhiều điểm ảnh để hiển thị";
inline constexpr char const* image_write_failed = "Không ghi được ảnh sản phẩm";
inline constexpr char const* image_id_invalid = "Mã ảnh không hợp lệ.";
inline constexpr char const* image_not_found = "Không tìm thấy ảnh sản phẩm.";
inline constexpr char const* image_storage_name_invalid = "Tên tệp ảnh trong cơ sở dữ liệu không hợp lệ.";
inline constexpr char const* image_metadata_unreadable = "Không đọc được metadata ảnh";
inline constexpr char const* image_file_too_large = "Tệp ảnh vượt quá giới hạn an toàn.";
inline constexpr char const* image_unreadable = "Không đọc được ảnh";

// Units.
inline constexpr char const* unit_name_required = "Tên đơn vị không được để trống.";

// Stock and selling status.
inline constexpr char const* actual_stock_invalid = "Số lượng thực tế không hợp lệ.";
// The 3 repeats limits::adjustment_reason_min_chars and counts characters after cleaning, not
// bytes: "đủ" is two characters, though five bytes in UTF-8.
inline constexpr char const* adjustment_reason_too_short = "Lý do điều chỉnh phải có ít nhất 3 ký tự.";
inline constexpr char const* product_list_invalid = "Danh sách hàng hóa không hợp lệ.";
}
