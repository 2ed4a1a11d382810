// The one error type of every command and every database service, and the
// result type that carries it. Errors are values: nothing below the
// dispatcher throws across a command boundary. The edges that turn a call
// away before any command runs (the argument decoder, the shell's
// operations) carry their refusal in the same Result, so TRY serves them too.
#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <string_view>
#include <utility>
#include <variant>

// What failed, told apart by what the caller does next.
enum class ErrorKind {
    // The input breaks a rule: its message says which; the user corrects
    // the input and sends it again.
    Validation,
    // The input is fine but the shop's state stands against it now (stock
    // moved, an update is being prepared, the step is out of turn): the
    // user reads the message, looks again and retries when it holds.
    Conflict,
    // The thing named (an order, a product, an account) is not there: the
    // caller drops or reloads what it was showing.
    NotFound,
    // The program or the system failed: the cause goes to standard error, the
    // page shows a fixed text (its own one for a full disk); the user can
    // only free the disk or try again later.
    Internal,
};

struct AppError {
    ErrorKind kind;
    std::string message;  // owned: an error may outlive the text it was built from
    int os_error = 0;     // errno of the system call behind an I/O error; 0 for any other

    bool operator==(AppError const&) const = default;
};

inline AppError validation(std::string_view message) { return {ErrorKind::Validation, std::string(message)}; }
inline AppError conflict(std::string_view message) { return {ErrorKind::Conflict, std::string(message)}; }
inline AppError not_found(std::string_view message) { return {ErrorKind::NotFound, std::string(message)}; }
inline AppError internal(std::string_view message) { return {ErrorKind::Internal, std::string(message)}; }

// "Validation", "Conflict", "NotFound" or "Internal".
std::string_view kind_name(ErrorKind kind);

// One line of kind and quoted message, e.g. Conflict("Tr\u{a0}ng"), for
// start-up failures, the update journal and the backup line. Precomposed
// Vietnamese stays readable; control, format and separator characters and
// combining marks are escaped; a byte that is not UTF-8 shows as \xNN.
std::string debug_form(AppError const& error);

// The message part of the debug form: the text between double quotes, with
// quotes, backslashes, controls, invisible characters and combining marks
// escaped.
std::string quoted_debug_text(std::string_view text);

// Every error that a full disk causes ends its message with this note
// (app_error_from_sqlite, app_error_from_io), so that the cause survives when
// a caller wraps the message into an error of its own.
inline constexpr std::string_view disk_full_note = " (the disk is full)";
bool is_disk_full(AppError const& error);

// The page's text for an Internal error caused by a full disk.
inline constexpr std::string_view disk_full_reply_message
    = "Không thể ghi dữ liệu: ổ đĩa không còn dung lượng trống. Hãy giải phóng dung lượng ổ đĩa rồi thử lại.";

// The page's generic text for every Internal error.
inline constexpr std::string_view internal_error_reply_message = "Không thể xử lý yêu cầu. Vui lòng thử lại.";

struct ErrorCodeAndMessage {
    std::string code;     // "VALIDATION_ERROR", "CONFLICT", "NOT_FOUND", "INTERNAL_ERROR"
    std::string message;  // the error's own message; the generic text for Internal
};

// For Internal, first writes "Internal application error: " + message + "\n"
// to standard error: the real cause goes there, never to the page.
ErrorCodeAndMessage error_code_and_message(AppError const& error);


// A call turned away before it runs: arguments that do not decode, a shell
// operation's own check. The text is the reply's whole failure value (a JSON
// string, not an error object), byte for byte what the page and velm-cmd see.
struct Refusal {
    std::string text;

    bool operator==(Refusal const&) const = default;
};

// A value, or the error E (AppError for commands and services; a Refusal,
// or a decoder's detail, at the edges).
template<typename T, typename E = AppError>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool is_error() const { return m_state.index() == 1; }
    T const& value() const { return std::get<0>(m_state); }
    T& value() { return std::get<0>(m_state); }
    E const& error() const { return std::get<1>(m_state); }
    T release_value() { return std::move(std::get<0>(m_state)); }
    E release_error() { return std::move(std::get<1>(m_state)); }

private:
    std::variant<T, E> m_state;
};

template<typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : m_error(std::move(error)) {}

    bool is_error() const { return m_error.has_value(); }
    E const& error() const { return *m_error; }
    E release_error() { return std::move(*m_error); }
    void release_value() {}

private:
    std::optional<E> m_error;
};

// Returns the error from the enclosing function, else yields the value. The
// function's result takes the same error type (or one made from it).
// A GNU statement expression: g++ and clang accept it.
#define TRY(expression)                         \
    ({                                          \
        auto try_result_ = (expression);        \
        if (try_result_.is_error())             \
            return try_result_.release_error(); \
        try_result_.release_value();            \
    })

// An OS error (errno through std::error_code) in the C locale's wording,
// "No such file or directory (os error 2)", as Internal.
AppError app_error_from_io(std::error_code const& error);

// Short Vietnamese reasons of a file-system failure, for sentences the owner
// reads ("Không thể ...: {reason}."): the system's own wording is English.
namespace io_reasons {
inline constexpr std::string_view not_found = "không tìm thấy tệp cần thiết";
inline constexpr std::string_view permission = "ứng dụng không có quyền ghi tệp";
inline constexpr std::string_view read_only = "ổ đĩa hoặc thư mục chỉ cho phép đọc";
inline constexpr std::string_view disk_full = "ổ đĩa không còn đủ dung lượng";
inline constexpr std::string_view exists = "đã có một tệp trùng tên";
inline constexpr std::string_view other = "hệ thống tệp đang bận hoặc không thể ghi";
}

// The reason for the failure's errno (AppError::os_error); `other` for an
// error without one.
std::string_view io_error_reason(AppError const& failure);
