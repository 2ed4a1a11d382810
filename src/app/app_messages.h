// The texts of the dispatcher's refusals and of the start-up line.
#pragma once

namespace dispatcher_messages {
inline constexpr char const* nul_character = "invalid call: the command name or its arguments contain a NUL character";
// A byte array sent beside the text whose mark the text does not hold in its place.
inline constexpr char const* unused_byte_arrays = "invalid call: a byte array sent beside the arguments is not marked in them";
inline constexpr char const* out_of_memory = "Không đủ bộ nhớ để xử lý yêu cầu này.";
}

namespace startup_messages {
inline constexpr char const* setup_journal_read_failed = "Không thể đọc trạng thái cập nhật: ";
inline constexpr char const* setup_database_failed = "Không thể khởi tạo cơ sở dữ liệu: ";
// Before the debug form when the disk is full.
inline constexpr char const* setup_disk_full = "ổ đĩa không còn dung lượng trống. ";
inline constexpr char const* setup_finish_update_failed = "Không thể hoàn tất cập nhật: ";
inline constexpr char const* setup_failure_line = "Failed to setup app: error encountered during setup hook: ";
// A second start on a data folder the program has open (app/instance_lock.h).
inline constexpr char const* already_open = "VELM Compact đã được mở. Vui lòng dùng cửa sổ đang mở.";
// The start of the text when the lock cannot be had for any reason: the
// start stops (app/instance_lock.h says why and what to do).
inline constexpr char const* instance_lock_failed = "Không thể mở VELM Compact: ";
}
