/*
 * Gives errors their outward forms: a quoted debug line for logs, a code and message for the page,
 * and a short reason for a file-system failure. An OS error enters through app_error_from_io,
 * which keeps its errno in the AppError and marks a full disk in the message text. The later steps
 * rely on those two: io_error_reason reads the errno, error_code_and_message looks for the mark.
 */
#include "lib/error.h"

#include <cerrno>
#include <locale.h>
#include <string.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

std::string_view kind_name(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Validation: return "Validation";
    case ErrorKind::Conflict: return "Conflict";
    case ErrorKind::NotFound: return "NotFound";
    case ErrorKind::Internal: return "Internal";
    }
    // Reached just by a value outside the enumeration, which then counts as Internal.
    return "Internal";
}

namespace {

void append_hex(std::string& out, uint32_t value)
{
    // Room for the eight digits of a 32-bit value and the terminator; no leading zeros are
    // written.
    char buffer[16];
    int length = std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(value));
    out.append(buffer, static_cast<size_t>(length));
}

// Printable: everything but Cc, Cf, Cs, Co, Cn, Zl, Zp and the spaces other
// than U+0020.
bool is_printable(UChar32 c)
{
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return false;
    case U_SPACE_SEPARATOR:
        return c == 0x20;
    default:
        return true;
    }
}

void append_quoted(std::string& out, std::string_view text)
{
    out += '"';
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    int32_t const length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        int32_t const start = i;
        UChar32 c;
        // Moves i past the character, or past the ill-formed bytes with c negative, so the loop
        // advances either way and start..i is what was consumed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // Not UTF-8: show the bytes themselves rather than guess a character.
            for (int32_t b = start; b < i; ++b) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(bytes[b]));
                out += buffer;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\t': out += "\\t"; continue;
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        case 0: out += "\\0"; continue;
        default: break;
        }
        if (!is_printable(c) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) {
            out += "\\u{";
            append_hex(out, static_cast<uint32_t>(c));
            out += '}';
            continue;
        }
        out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    out += '"';
}

}

std::string quoted_debug_text(std::string_view text)
{
    std::string out;
    append_quoted(out, text);
    return out;
}

std::string debug_form(AppError const& error)
{
    std::string out(kind_name(error.kind));
    out += '(';
    append_quoted(out, error.message);
    out += ')';
    return out;
}

// Searches the whole message, not just its end, since a caller may have put its own words after
// the note.
bool is_disk_full(AppError const& error) { return error.message.find(disk_full_note) != std::string::npos; }

ErrorCodeAndMessage error_code_and_message(AppError const& error)
{
    switch (error.kind) {
    case ErrorKind::Validation: return {"VALIDATION_ERROR", error.message};
    case ErrorKind::Conflict: return {"CONFLICT", error.message};
    case ErrorKind::NotFound: return {"NOT_FOUND", error.message};
    case ErrorKind::Internal: break;
    }
    // One write, so the line stays whole; a failing write changes nothing
    // for the reply.
    std::string line = "Internal application error: " + error.message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return {"INTERNAL_ERROR", std::string(is_disk_full(error) ? disk_full_reply_message : internal_error_reply_message)};
}


// For ENOSPC on Linux the message reads "No space left on device (os error 28) (the disk is full)"
// and os_error is 28.
AppError app_error_from_io(std::error_code const& error)
{
    std::error_category const& category = error.category();
    // In these two categories the value is an errno. An error of another category keeps its own
    // message and leaves os_error at 0.
    if ((category == std::system_category() || category == std::generic_category())) {
        // The C locale's wording, whatever locale the window toolkit set.
        static locale_t const c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        char const* text = c_locale ? strerror_l(error.value(), c_locale) : nullptr;
        std::string message = text ? text : error.message();
        message += " (os error " + std::to_string(error.value()) + ")";
        // A used-up quota counts as a full disk: for the user the remedy is the same.
        if (error.value() == ENOSPC || error.value() == EDQUOT)
            message += disk_full_note;
        AppError failure = internal(message);
        failure.os_error = error.value();
        return failure;
    }
    return internal(error.message());
}

// Goes by the errno alone, so an error whose os_error is 0 gets the general reason whatever its
// message says.
std::string_view io_error_reason(AppError const& failure)
{
    switch (failure.os_error) {
    case ENOENT: return io_reasons::not_found;
    case EACCES:
    case EPERM: return io_reasons::permission;
    case EROFS: return io_reasons::read_only;
    case ENOSPC:
    case EDQUOT: return io_reasons::disk_full;
    case EEXIST: return io_reasons::exists;
    default: return io_reasons::other;
    }
}
