/*
 * Checks both ends of an application error: how system and SQLite failures become an AppError, and
 * how an AppError becomes a reply, a line on standard error and a debug form. Nearly all
 * expectations are exact texts, so a changed word, escape or blank fails here. The cause of an
 * internal error goes to standard error while the reply carries a fixed sentence; the other kinds
 * tested give the caller their own message and print nothing. The constraint and folder tests
 * provoke real failures inside a temporary folder.
 */
#include "db/connection.h"
#include "contract/reply.h"
#include "lib/error.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <cstdio>
#include <cstring>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Stands in the reply for an internal cause. Its accented letters are single code points, 42
// characters in 56 bytes of UTF-8; the size check below would fail on a decomposed spelling.
constexpr std::string_view generic_text = "Không thể xử lý yêu cầu. Vui lòng thử lại.";

}

TEST(ErrorReply, ObjectAndStandardErrorLinePerKind)
{
    // Columns: the error, the exact reply text, the exact standard-error output.
    struct Case { AppError error; std::string reply, line; };
    // The replies are raw strings: \n there is a backslash and an n, the JSON escape, while the
    // standard-error column holds real line feeds. An empty cause still prints the prefix and its
    // blank. The last literal is split because b is a hex digit and would join \x01; its five
    // bytes are a, 0x01, b, a backslash and c.
    Case const cases[] = {
        {internal("disk I/O error"),
         R"({"code":"INTERNAL_ERROR","message":"Không thể xử lý yêu cầu. Vui lòng thử lại."})",
         "Internal application error: disk I/O error\n"},
        {internal(""),
         R"({"code":"INTERNAL_ERROR","message":"Không thể xử lý yêu cầu. Vui lòng thử lại."})",
         "Internal application error: \n"},
        {validation("Tên \"đơn vị\"\nkhông hợp lệ."),
         R"({"code":"VALIDATION_ERROR","message":"Tên \"đơn vị\"\nkhông hợp lệ."})", ""},
        {conflict("Ứng dụng đang chuẩn bị cập nhật."),
         R"({"code":"CONFLICT","message":"Ứng dụng đang chuẩn bị cập nhật."})", ""},
        {not_found("Không tìm thấy sản phẩm."),
         R"({"code":"NOT_FOUND","message":"Không tìm thấy sản phẩm."})", ""},
        {validation(std::string("a\x01" "b\\c", 5)),
         R"({"code":"VALIDATION_ERROR","message":"a\u0001b\\c"})", ""},
    };
    for (auto const& [error, reply, line] : cases) {
        SCOPED_TRACE(debug_form(error));
        // The capture must start before the reply is built, because the cause is printed during
        // that call. GetCapturedStderr ends it, so each round opens its own.
        CaptureStderr();
        std::string got = app_error_to_reply(error);
        EXPECT_EQ(GetCapturedStderr(), line);
        EXPECT_EQ(got, reply);
    }
}

TEST(ErrorReply, CodeAndMessagePairKeepsTheMessageOfUserFacingKinds)
{
    CaptureStderr();
    auto pair = error_code_and_message(internal("secret cause"));
    EXPECT_EQ(GetCapturedStderr(), "Internal application error: secret cause\n");
    EXPECT_EQ(pair.code, "INTERNAL_ERROR");
    EXPECT_EQ(pair.message, generic_text);
    EXPECT_EQ(generic_text.size(), 56u);

    // Reading the first capture closed it; a new one is needed to show that this kind prints
    // nothing.
    CaptureStderr();
    pair = error_code_and_message(not_found("Không có."));
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(pair.code, "NOT_FOUND");
    EXPECT_EQ(pair.message, "Không có.");
}

TEST(ErrorReply, TextThatIsNotUtf8StillGetsAnAnswer)
{
    // 0xFF cannot occur in UTF-8. It becomes U+FFFD, the bytes EF BF BD, and the text around it
    // stays.
    std::string reply = app_error_to_reply(validation("ab\xff" "c"));
    EXPECT_EQ(reply, "{\"code\":\"VALIDATION_ERROR\",\"message\":\"ab\xef\xbf\xbd" "c\"}");
}

TEST(DebugForm, EscapesAsTheOneLineFormShows)
{
    // Columns: the error, its debug form.
    struct Case { AppError error; std::string form; };
    Case const cases[] = {
        {internal("\\\n"), R"(Internal("\\\n"))"},
        {conflict("a\u00a0b"), R"(Conflict("a\u{a0}b"))"},
        {validation("Cửa hàng Đậu"), R"(Validation("Cửa hàng Đậu"))"},
        // Decomposed text shows its combining marks.
        {validation("Cu\u031b\u0309a"), R"(Validation("Cu\u{31b}\u{309}a"))"},
        {not_found("it's \"x\"\t\r"), R"(NotFound("it's \"x\"\t\r"))"},
        {internal(std::string("\0\x1f\x7f", 3)), R"(Internal("\0\u{1f}\u{7f}"))"},
        // Format, private-use, unassigned and separator characters.
        {internal("\u200b\u200d\ue000\U000e01ef\u2028\u2029\u3000\u0085"),
         R"(Internal("\u{200b}\u{200d}\u{e000}\u{e01ef}\u{2028}\u{2029}\u{3000}\u{85}"))"},
        {internal(std::string("\xcd\xb8")), R"(Internal("\u{378}"))"},  // unassigned U+0378
        // Symbols and letters outside the Latin range stay themselves.
        {internal("₫ 😀 Σ"), R"(Internal("₫ 😀 Σ"))"},
        {internal(""), R"(Internal(""))"},
        // Bytes that are not UTF-8 are shown, never dropped.
        {internal("a\xff\xc3"), R"(Internal("a\xff\xc3"))"},
    };
    for (auto const& [error, form] : cases) {
        SCOPED_TRACE(form);
        EXPECT_EQ(debug_form(error), form);
    }
}

TEST(SqliteError, ConstraintFailureKeepsSqliteMessage)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    must(exec_script(conn.get(), "CREATE TABLE units (id INTEGER PRIMARY KEY, normalized_name TEXT NOT NULL UNIQUE)"));
    must(exec_script(conn.get(), "INSERT INTO units (normalized_name) VALUES ('hop')"));
    // The repeated name breaks the UNIQUE rule. The result is kept rather than passed to must,
    // since the failure is what gets examined.
    auto result = exec_script(conn.get(), "INSERT INTO units (normalized_name) VALUES ('hop')");
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal("UNIQUE constraint failed: units.normalized_name"));
}

TEST(SqliteError, TextOfTheCodeWhenTheConnectionHoldsAnotherFailure)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    // Nothing has failed on this connection with SQLITE_BUSY, so the text has to come from the
    // code itself.
    EXPECT_EQ(app_error_from_sqlite(conn.get(), SQLITE_BUSY), internal("database is locked"));
    // 778 is 10 + 3 * 256: the general I/O error with its write detail. The number goes in front
    // of the general text.
    EXPECT_EQ(app_error_from_sqlite(nullptr, SQLITE_IOERR_WRITE), internal("Error code 778: disk I/O error"));
}

TEST(IoError, SystemTextThenTheCode)
{
    // The number stays beside the text, for callers that name the cause.
    struct Case { std::error_code code; std::string message; int os_error; };
    // Both errno categories give the same form. The stream error has a category of its own whose
    // value is no errno, hence no suffix and a zero os_error.
    Case const cases[] = {
        {std::error_code(EACCES, std::system_category()), "Permission denied (os error 13)", EACCES},
        {std::error_code(ENOENT, std::generic_category()), "No such file or directory (os error 2)", ENOENT},
        {std::make_error_code(std::io_errc::stream), "iostream error", 0},  // no system code
    };
    for (auto const& [code, message, os_error] : cases) {
        SCOPED_TRACE(message);
        AppError expected = internal(message);
        expected.os_error = os_error;
        EXPECT_EQ(app_error_from_io(code), expected);
    }
}

TEST(IoError, FolderCreationFailureIsTheSystemTextNeverTheLibraryWording)
{
    TempDataFolder folder;
    // A plain file takes the name of a parent folder, so the creation fails even for a user whom
    // permissions would not stop.
    std::filesystem::path blocker = folder.path() / "images";
    std::FILE* file = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    std::error_code failure;
    std::filesystem::create_directories(blocker / "products", failure);
    ASSERT_TRUE(failure);
    AppError error = app_error_from_io(failure);
    EXPECT_EQ(error.kind, ErrorKind::Internal);
    // Built from the errno that came back, so the test does not fix the number or the system's
    // wording.
    EXPECT_EQ(error.message, std::string(std::strerror(failure.value())) + " (os error "
        + std::to_string(failure.value()) + ")");
    EXPECT_EQ(error.message.find("filesystem"), std::string::npos);
}
