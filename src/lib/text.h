// The text functions with which every command cleans what the page sends and
// compares names. Counts are in characters (code points), never bytes, and no
// function splits a character. Input that is not UTF-8 never crashes: each
// ill-formed sequence is read as one U+FFFD.
//
// The two name keys are stored in the normalized_name columns: a change to
// either one orphans the keys already stored, so their steps stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Length of the well-formed UTF-8 sequence at `bytes` (1 for an ASCII
// byte), `size` bytes being readable there; 0 when none starts there: a
// stray, overlong or surrogate sequence, one above U+10FFFF, or one cut short.
inline std::size_t utf8_sequence_length(uint8_t const* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    uint8_t const b0 = bytes[0];
    if (b0 < 0x80)
        return 1;
    auto continuation = [&](std::size_t i) { return i < size && (bytes[i] & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        uint8_t const b1 = bytes[1];
        return (b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F) ? 0 : 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        uint8_t const b1 = bytes[1];
        return (b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F) ? 0 : 4;
    }
    return 0;
}

// The same at the start of a text.
inline std::size_t utf8_sequence_length(std::string_view text)
{
    return utf8_sequence_length(reinterpret_cast<uint8_t const*>(text.data()), text.size());
}

// Well-formed UTF-8: no stray, overlong or surrogate sequence, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The text with each byte that starts no well-formed sequence replaced by
// U+FFFD: for showing bytes that need not be UTF-8 (a path, an address).
std::string to_valid_utf8(std::string_view bytes);

// Characters (code points); an ill-formed sequence counts as one.
std::size_t count_chars(std::string_view text);

// U+0000 to U+001F and U+007F to U+009F.
bool is_control_char(char32_t c);
// The White_Space property: U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

// The first max_chars characters that are not control characters; the
// skipped ones do not count. Nothing is trimmed.
std::string strip_control_chars(std::string_view text, std::size_t max_chars);
bool has_control_characters(std::string_view text);

enum class Decomposition { Canonical, Compatibility };  // NFD, NFKD

// The text decomposed in the given form, without any character of general
// category Mark (Mn, Mc, Me).
std::string fold_diacritics(std::string_view text, Decomposition form);

// The non-empty lines of a text, one at a time: U+0000 dropped, split at
// line feeds (a carriage return before one goes with it), each line's white-space runs
// collapsed to one blank and its ends trimmed, empty lines skipped.
class CleanTextLines {
public:
    explicit CleanTextLines(std::string_view text);
    std::optional<std::string> next();

private:
    std::string m_text;
    std::size_t m_position = 0;
};

std::vector<std::string> normalize_text_lines(std::string_view text);

// White space (is_white_space) removed at both ends; nothing else changes.
std::string trim_white_space(std::string_view text);
// The first max_chars characters; nothing else changes.
std::string take_chars(std::string_view text, std::size_t max_chars);
// The text without its U+0000 characters. Fields that keep other control
// characters still drop this one: SQLite's length() stops at it, so a
// stored text would break its column's length check or count short.
std::string without_nul(std::string_view text);
// Characters, not bytes; each ill-formed sequence counts as one.
std::size_t count_chars(std::string_view text);

// Trimmed, then strip_control_chars: the result may begin or end with a
// blank that stood behind a control character or in front of the cut. A
// result of white space only (blanks between control characters) is empty.
std::string clean_text(std::string_view text, std::size_t max_chars);
// U+0000 dropped, white-space runs collapsed to one blank, ends trimmed,
// then the first max_chars characters; other control characters stay.
std::string normalize_text(std::string_view text, std::size_t max_chars);

// The key of units, product-code prefixes, customers at checkout and
// suppliers on goods-in receipts: "đ"/"Đ" to "d"/"D", NFKD without marks,
// lower case, white space collapsed. Full-width, ligature and other
// compatibility forms become their plain letters.
std::string normalize_name(std::string_view text);
// The key of accounts opened from the debt book: trimmed, lower case, "đ" to
// "d", NFD without marks, white space collapsed. Equals normalize_name except
// on compatibility characters, which it keeps (lower-cased).
std::string normalize_account_name(std::string_view text);
