/*
 * Checks, repairs, trims, cuts and folds UTF-8 text. The character-level functions walk their
 * input through for_each_char, so what they copy is well-formed even when the input is not, and
 * their limits count code points, not bytes. The normalisers at the end chain these small steps,
 * and the order of the steps decides the result.
 */
#include "lib/text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

bool is_valid_utf8(std::string_view text)
{
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    size_t const size = text.size();
    size_t i = 0;
    while (i < size) {
        // Runs of ASCII, eight bytes at a time: most stored text is ASCII.
        if (i + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            // The mask picks the top bit of each of the eight bytes; all clear means all ASCII. It
            // is the same for every byte, so byte order does not matter, and the memcpy allows an
            // unaligned start.
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        size_t const length = utf8_sequence_length(bytes + i, size - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t const length = utf8_sequence_length(bytes.substr(i));
        if (length == 0) {
            // One replacement for each byte that starts no valid sequence, then a new try at the
            // next byte. The cut-off pair E1 BB before an "a" gives two replacements here, but one
            // in for_each_char, which takes the pair as a unit.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

// Tab, line feed and U+0085 are control characters and white space at once, so the order of
// stripping and blank handling matters to callers.
bool is_control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Zero-width characters such as U+200B are not in the set: they count as text and survive
// trimming.
bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

namespace {

// Calls visit(character, its bytes) for each character of a text. An
// ill-formed sequence is visited as U+FFFD with the replacement's bytes, so
// what the callers copy is always well-formed.
template<typename Visit>
void for_each_char(std::string_view text, Visit&& visit)
{
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    int32_t const length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        int32_t const start = i;
        UChar32 c;
        // Moves i past the character or the ill-formed part, at least one byte, so the loop ends;
        // a negative c marks ill-formed input.
        U8_NEXT(bytes, i, length, c);
        bool keep_going = c < 0
            ? visit(char32_t(0xFFFD), std::string_view("\xEF\xBF\xBD"))
            : visit(static_cast<char32_t>(c), text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        if (!keep_going)
            return;
    }
}

std::string well_formed(std::string_view text)
{
    if (is_valid_utf8(text))
        return std::string(text);
    std::string out;
    for_each_char(text, [&](char32_t, std::string_view bytes) { out += bytes; return true; });
    return out;
}


// Split at runs of white space, drop empty pieces, join with one blank.
std::string collapse_white_space(std::string_view text)
{
    std::string out;
    bool pending_blank = false;
    for_each_char(text, [&](char32_t c, std::string_view bytes) {
        if (is_white_space(c)) {
            // A blank is only noted here and written before the next visible character, so leading
            // and trailing runs leave nothing: "  a \t b " becomes "a b".
            pending_blank = !out.empty();
            return true;
        }
        if (pending_blank)
            out += ' ';
        pending_blank = false;
        out += bytes;
        return true;
    });
    return out;
}

// Full lower-case mapping of the root locale: never the process's locale,
// so a Turkish setting cannot change a stored key.
std::string to_lower_root(std::string const& text)
{
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale name is ICU's root locale. On failure the text goes back unchanged, not
    // half mapped.
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text), sink, nullptr, status);
    return U_SUCCESS(status) ? out : text;
}

std::string replace_d_stroke(std::string_view text, bool capital_too)
{
    std::string out;
    out.reserve(text.size());
    for_each_char(text, [&](char32_t c, std::string_view bytes) {
        if (c == 0x0111)
            out += 'd';
        else if (c == 0x0110 && capital_too)
            out += 'D';
        else
            out += bytes;
        return true;
    });
    return out;
}

}

std::string trim_white_space(std::string_view text)
{
    std::string out;
    // Whether a blank is inner or trailing is known only later, so blanks are copied and the tail
    // is cut at the end: " a b  " collects "a b  " (5 bytes), and kept_end 3 leaves "a b".
    std::size_t kept_end = 0;  // bytes of `out` up to its last character that is not white space
    bool started = false;
    for_each_char(text, [&](char32_t c, std::string_view bytes) {
        bool blank = is_white_space(c);
        if (!started && blank)
            return true;
        started = true;
        out += bytes;
        if (!blank)
            kept_end = out.size();
        return true;
    });
    out.resize(kept_end);
    return out;
}

std::string take_chars(std::string_view text, std::size_t max_chars)
{
    std::string out;
    std::size_t taken = 0;
    // The visitor appends before it tests the count, so without this check a limit of 0 would let
    // one character through.
    if (max_chars == 0)
        return out;
    for_each_char(text, [&](char32_t, std::string_view bytes) {
        out += bytes;
        return ++taken < max_chars;
    });
    return out;
}

std::string without_nul(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Going by bytes is enough: a zero byte is never part of a longer UTF-8 sequence.
    for (char c : text)
        if (c != '\0')
            out += c;
    return out;
}

std::size_t count_chars(std::string_view text)
{
    std::size_t count = 0;
    for_each_char(text, [&](char32_t, std::string_view) { ++count; return true; });
    return count;
}

std::string strip_control_chars(std::string_view text, std::size_t max_chars)
{
    std::string out;
    std::size_t taken = 0;
    if (max_chars == 0)
        return out;
    for_each_char(text, [&](char32_t c, std::string_view bytes) {
        // Dropped characters do not count towards the limit: with a limit of 2, "a", U+0001, "b"
        // gives "ab".
        if (is_control_char(c))
            return true;
        out += bytes;
        return ++taken < max_chars;
    });
    return out;
}

bool has_control_characters(std::string_view text)
{
    bool found = false;
    for_each_char(text, [&](char32_t c, std::string_view) {
        // Overwritten for each character, but the walk stops at the first hit, so a true value
        // stays.
        found = is_control_char(c);
        return !found;
    });
    return found;
}

// Decomposes, then drops every code point of general category M: "é" becomes "e" and U+0301, and
// the "e" is kept. Compatibility also splits forms such as the ligature "ﬁ" into "fi"; Canonical
// leaves them. Letters without a decomposition, đ among them, pass unchanged.
std::string fold_diacritics(std::string_view text, Decomposition form)
{
    std::string input = well_formed(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::Normalizer2 const* normalizer = form == Decomposition::Canonical
        ? icu::Normalizer2::getNFDInstance(status)
        : icu::Normalizer2::getNFKDInstance(status);
    std::string decomposed;
    if (U_SUCCESS(status)) {
        icu::StringByteSink<std::string> sink(&decomposed, static_cast<int32_t>(input.size()));
        normalizer->normalizeUTF8(0, icu::StringPiece(input), sink, nullptr, status);
    }
    if (U_FAILURE(status))
        decomposed = input;  // only when ICU's data is missing; marks still go below
    std::string out;
    out.reserve(decomposed.size());
    for_each_char(decomposed, [&](char32_t c, std::string_view bytes) {
        if ((U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) == 0)
            out += bytes;
        return true;
    });
    return out;
}

// NUL bytes go before the repair, so the bytes around one are judged joined: C3 00 A9 becomes "é",
// not two replacements.
CleanTextLines::CleanTextLines(std::string_view text) : m_text(well_formed(without_nul(text))) {}

// Gives the next line that still has text after cleaning and skips the others: "a\r\n\n b" yields
// "a", then "b", then none, also on later calls.
std::optional<std::string> CleanTextLines::next()
{
    while (m_position < m_text.size()) {
        std::size_t feed = m_text.find('\n', m_position);
        std::size_t end = feed == std::string::npos ? m_text.size() : feed;
        std::string_view line(m_text.data() + m_position, end - m_position);
        // Moved on before the line is cleaned, so a skipped line is not read again and the next
        // call resumes after the line feed.
        m_position = feed == std::string::npos ? m_text.size() : feed + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string cleaned = collapse_white_space(line);
        if (!cleaned.empty())
            return cleaned;
    }
    return std::nullopt;
}

std::vector<std::string> normalize_text_lines(std::string_view text)
{
    std::vector<std::string> lines;
    lines.reserve(4);
    CleanTextLines source(text);
    while (auto line = source.next())
        lines.push_back(std::move(*line));
    return lines;
}

// Inner control characters vanish without leaving a blank, so "a\tb" becomes "ab", while inner
// runs of spaces stay as they are.
std::string clean_text(std::string_view text, std::size_t max_chars)
{
    std::string cleaned = strip_control_chars(trim_white_space(text), max_chars);
    // Blanks that stood between control characters are all that is left of
    // a text with nothing else in it: that text is empty, not " ".
    if (trim_white_space(cleaned).empty())
        cleaned.clear();
    return cleaned;
}

std::string normalize_text(std::string_view text, std::size_t max_chars)
{
    // Collapsed before the cut, so a run of white space costs one character of the limit; line
    // breaks become blanks too.
    return take_chars(collapse_white_space(without_nul(text)), max_chars);
}

std::string normalize_name(std::string_view text)
{
    // đ and Đ have no decomposition, so they are replaced before it.
    std::string plain = replace_d_stroke(text, true);
    std::string folded = fold_diacritics(plain, Decomposition::Compatibility);
    // Lower-casing and collapsing come after the folding because compatibility decomposition can
    // produce capitals and blanks: "™" becomes "TM", then "tm". "Đường  Số 1" ends as "duong so
    // 1".
    return collapse_white_space(to_lower_root(folded));
}

// Lower-cases first, so only the small đ is left to replace. The canonical form keeps
// compatibility characters distinct: "ﬁ" stays one character here, where normalize_name gives
// "fi".
std::string normalize_account_name(std::string_view text)
{
    std::string lowered = to_lower_root(trim_white_space(text));
    std::string plain = replace_d_stroke(lowered, false);
    return collapse_white_space(fold_diacritics(plain, Decomposition::Canonical));
}
