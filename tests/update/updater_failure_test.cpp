// The updater's file-system failures as the owner reads them: a Vietnamese
// reason per errno, the system's English text on standard error only.
#include "update/update_messages.h"
#include "update/updater_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(UpdaterFileFailure, EachErrnoHasItsVietnameseReasonAndTheSystemTextGoesToStandardErrorOnly)
{
    struct Case {
        int os_error;
        char const* message;
        // Holds the error number too, as Linux counts them, so these rows are tied to that
        // platform.
        char const* system_text;  // what standard error gets beside it
    };
    // Errors with the same meaning for the owner share a sentence: EACCES and EPERM both read as
    // missing permission, ENOSPC and EDQUOT as a full disk. Standard error still tells them apart
    // by text and number.
    Case const cases[] = {
        {EROFS, "Không thể ghi bản cài mới cạnh chương trình: ổ đĩa hoặc thư mục chỉ cho phép đọc.", "Read-only file system (os error 30)"},
        {EACCES, "Không thể ghi bản cài mới cạnh chương trình: ứng dụng không có quyền ghi tệp.", "Permission denied (os error 13)"},
        {EPERM, "Không thể ghi bản cài mới cạnh chương trình: ứng dụng không có quyền ghi tệp.", "Operation not permitted (os error 1)"},
        {ENOSPC, "Không thể ghi bản cài mới cạnh chương trình: ổ đĩa không còn đủ dung lượng.", "No space left on device (os error 28) (the disk is full)"},
        {EDQUOT, "Không thể ghi bản cài mới cạnh chương trình: ổ đĩa không còn đủ dung lượng.", "Disk quota exceeded (os error 122) (the disk is full)"},
        {ENOENT, "Không thể ghi bản cài mới cạnh chương trình: không tìm thấy tệp cần thiết.", "No such file or directory (os error 2)"},
        {EEXIST, "Không thể ghi bản cài mới cạnh chương trình: đã có một tệp trùng tên.", "File exists (os error 17)"},
        {EIO, "Không thể ghi bản cài mới cạnh chương trình: hệ thống tệp đang bận hoặc không thể ghi.", "Input/output error (os error 5)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.system_text);
        // Each row needs its own capture, since googletest allows one stderr capture at a time.
        CaptureStderr();
        AppError failure = updater_file_failure(update_messages::install_copy_failed,
            app_error_from_io(std::error_code(c.os_error, std::system_category())));
        std::string const err = GetCapturedStderr();
        EXPECT_EQ(failure.kind, ErrorKind::Internal);
        EXPECT_EQ(failure.message, c.message);
        // Whole-line equality, so extra output fails too. For EROFS the line is the prefix, the
        // Vietnamese sentence, then "(Read-only file system (os error 30))" and a newline.
        EXPECT_EQ(err, "Update file failure: " + std::string(c.message) + " (" + c.system_text + ")\n");
    }

    // A failure without a system error number: the general reason.
    CaptureStderr();
    // With no errno to go by, the reason after the colon is the one EIO gets above.
    AppError failure = updater_file_failure(update_messages::package_read_failed, internal("iostream error"));
    // The text is dropped, but the call is needed to end this capture before the next begins.
    GetCapturedStderr();
    EXPECT_EQ(failure.message, "Không thể đọc gói cập nhật đã tải: hệ thống tệp đang bận hoặc không thể ghi.");

    // The same reason for a call that has just set errno.
    CaptureStderr();
    // Set after CaptureStderr, whose own file calls could overwrite errno, and directly before the
    // call that reads it.
    errno = EROFS;
    failure = updater_errno_failure(update_messages::package_write_failed);
    GetCapturedStderr();
    // Same reason as the EROFS row; just the part before the colon follows the message passed in.
    EXPECT_EQ(failure.message, "Không thể ghi gói cập nhật xuống đĩa: ổ đĩa hoặc thư mục chỉ cho phép đọc.");
}
