// The update's texts, Vietnamese as the page shows them, and the English
// lines of a build that cannot verify updates. They are part of the contract
// with the page and the tests: change none without a reason.
#pragma once

namespace update_messages {
inline constexpr char const* free_space_unreadable = "Không thể kiểm tra dung lượng: ";
// {} takes the shortfall rounded up to whole MiB: one byte over 1 MiB gives 2.
inline constexpr char const* free_space_short_template = "Không đủ dung lượng trống để cập nhật. Cần thêm ít nhất {} MB.";
// {} takes one of the two subjects below, so a single sentence serves both versions.
inline constexpr char const* version_format_template = "{} không đúng định dạng MAJOR.MINOR.PATCH.";
inline constexpr char const* running_version_subject = "phiên bản ứng dụng hiện tại";
inline constexpr char const* target_version_subject = "phiên bản cập nhật";
// The 64 is written out here and must change together with limits::update_version_chars.
inline constexpr char const* target_version_too_long = "Phiên bản cập nhật không được dài quá 64 ký tự.";
// An equal version is refused too, since is_newer_version is strict.
inline constexpr char const* target_not_newer = "Phiên bản cập nhật phải mới hơn phiên bản đang dùng.";
inline constexpr char const* no_pending_update = "Không tìm thấy lần cập nhật đang chuẩn bị.";
inline constexpr char const* pending_update_mismatch = "Phiên bản đã tải không khớp với lần cập nhật đang chuẩn bị.";
// Answered for every phase except backup_verified, including an install already requested.
inline constexpr char const* backup_not_ready = "Bản sao lưu trước cập nhật chưa sẵn sàng.";

// check_configuration tests in the order of these three texts, so a build lacking both settings
// reports the key.
inline constexpr char const* updater_no_pubkey =
    "pubkey: this build has no update public key configured (VELM_UPDATE_PUBKEY), so updates cannot be verified";
inline constexpr char const* updater_no_endpoint = "endpoint: this build has no update endpoint configured (VELM_UPDATE_ENDPOINT)";
inline constexpr char const* updater_endpoint_not_https = "endpoint: the update endpoint must be an https address";

inline constexpr char const* journal_path_invalid = "Đường dẫn update journal không hợp lệ.";
inline constexpr char const* journal_write_failed = "Không thể ghi update journal: ";
// {} is the journal's path.
inline constexpr char const* journal_unreadable_template = "Không thể đọc update journal {} và bản dự phòng.";
inline constexpr char const* install_failed_default = "Không thể cài bản cập nhật.";

inline constexpr char const* installer_not_finished =
    "Trình cài đặt chưa hoàn tất; phiên bản hiện tại vẫn được giữ nguyên.";

// File-system failures of the download and the install; {} is the reason
// (io_error_reason, src/lib/error.h).
inline constexpr char const* download_folder_failed = "Không thể tạo thư mục tải bản cập nhật: {}.";
inline constexpr char const* download_file_failed = "Không thể tạo tệp tải bản cập nhật: {}.";
// download_update answers this when fsync or close fails, after the whole package has been
// received.
inline constexpr char const* package_write_failed = "Không thể ghi gói cập nhật xuống đĩa: {}.";
inline constexpr char const* package_read_failed = "Không thể đọc gói cập nhật đã tải: {}.";
// At this step the running program is still untouched; only a copy beside it was being written.
inline constexpr char const* install_copy_failed = "Không thể ghi bản cài mới cạnh chương trình: {}.";
// Reached only when both the hard link and the fallback copy have failed.
inline constexpr char const* install_keep_old_failed = "Không thể giữ bản sao của chương trình hiện tại: {}.";
// The staged copy is removed before this is returned, and the ".bak" file stays.
inline constexpr char const* install_rename_failed = "Không thể thay chương trình bằng bản mới: {}.";
// The rename has already succeeded here, so the new program is in place although the install
// answers with an error.
inline constexpr char const* install_folder_sync_failed = "Không thể ghi thư mục chương trình xuống đĩa: {}.";

inline constexpr char const* update_package_too_large = "Gói cập nhật lớn hơn giới hạn cho phép nên đã bị từ chối.";
inline constexpr char const* update_manifest_too_large = "Thông tin phát hành của máy chủ cập nhật lớn hơn giới hạn cho phép.";

// A release information the server sent that cannot be used; {} is one of
// the details below.
inline constexpr char const* manifest_invalid_template = "Thông tin phát hành của máy chủ cập nhật không hợp lệ: {}.";
// The details from here on are fragments without a full stop, because the template above supplies
// the sentence around them.
inline constexpr char const* manifest_not_object = "không phải là một đối tượng JSON";
// A template inside a template: its own {} has to be filled before the text goes into the one
// above.
inline constexpr char const* manifest_member_not_text_template = "{} không phải là chuỗi";  // {}: the member's key
inline constexpr char const* manifest_version_missing = "thiếu version";
// check_for_update dereferences the parsed version without a test, so it relies on such a manifest
// having been refused earlier.
inline constexpr char const* manifest_version_format = "version không đúng định dạng MAJOR.MINOR.PATCH";
inline constexpr char const* manifest_platforms_missing = "thiếu platforms";
inline constexpr char const* manifest_package_not_https = "địa chỉ gói cài phải là https";
// The size cannot be left out: download_update caps the transfer with it and refuses a body of any
// other length.
inline constexpr char const* manifest_size_missing = "thiếu size của gói cài";
// verify_update_package needs the signature twice, for the downloaded file and again for the
// staged copy.
inline constexpr char const* manifest_signature_missing = "thiếu signature của gói cài";
inline constexpr char const* manifest_signature_not_base64 =
    "signature: the manifest's signature of the package is not valid base64";
// {} the release's version, then this machine's platform.
inline constexpr char const* release_without_package_template = "Bản phát hành {} chưa có gói cài cho máy này ({}).";
}
