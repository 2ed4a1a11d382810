// The settings' limits and the sentences the page shows for refused input.
#pragma once

#include <cstddef>

namespace limits {
inline constexpr std::size_t store_name_chars = 200;
inline constexpr std::size_t store_phone_chars = 30;
inline constexpr std::size_t store_address_chars = 500;
inline constexpr std::size_t printer_name_chars = 200;
inline constexpr std::size_t bank_name_chars = 200;
inline constexpr std::size_t account_number_chars = 50;
inline constexpr std::size_t account_holder_chars = 200;
inline constexpr std::size_t qr_image_max_bytes = 5'242'880;  // 5 MiB
}

namespace settings_messages {
inline constexpr char const* store_name_required = "Vui lòng nhập tên cửa hàng.";
inline constexpr char const* paper_size_invalid = "Khổ giấy chỉ có thể là 58 mm hoặc 80 mm.";
inline constexpr char const* bank_fields_incomplete = "Vui lòng nhập đủ ngân hàng, số tài khoản và tên chủ tài khoản.";
inline constexpr char const* qr_image_too_large = "Ảnh QR không được lớn hơn 5 MB.";
inline constexpr char const* qr_image_invalid = "Ảnh QR phải là tệp PNG, JPEG hoặc WebP hợp lệ.";
// The picture's width × height, then the limit in millions of pixels.
inline constexpr char const* qr_image_pixels_too_many_template = "Ảnh QR quá lớn ({} điểm ảnh). Chỉ nhận ảnh tối đa {} triệu điểm ảnh.";
}
