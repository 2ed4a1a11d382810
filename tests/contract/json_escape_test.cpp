// The escaper's three modes side by side, and every place of a character
// against the eight-byte runs it copies whole.
#include "contract/json_escape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr auto Checked = JsonEscape::Checked;
constexpr auto Trusted = JsonEscape::Trusted;
constexpr auto Ascii = JsonEscape::Ascii;

// The common result of both wrappers below, which lets one loop run either of them. first_bad is
// an offset in the source bytes, not in the escaped text, and is empty when no bad byte was
// reported.
struct Escaped {
    std::string text;
    std::optional<size_t> first_bad;
};

// Runs the appending form on a string that isn't empty. If the call replaced the contents instead
// of adding to them, substr would cut off the first escaped character and the comparison would
// fail.
Escaped appended(std::string_view text, JsonEscape mode)
{
    std::string out = "<";  // what stands before is kept
    auto bad = append_json_escaped(out, text, mode);
    return {out.substr(1), bad};
}

Escaped written(std::string_view text, JsonEscape mode)
{
    std::string room(json_escaped_bound(text.size()), '\0');
    std::optional<size_t> bad;
    char* end = write_json_escaped(room.data(), text, mode, &bad);
    // The returned end marks how much was written; the unused NULs after it are left out.
    return {std::string(room.data(), end), bad};
}

}

TEST(JsonEscape, EachModeWritesItsOwnForm)
{
    std::string const controls("\b\t\n\f\r\x01\x1f\x7f", 8);
    std::string const nul("a\0b", 3);
    struct Case {
        char const* label;
        JsonEscape mode;
        std::string text, escaped;
        std::optional<size_t> first_bad;
    };
    // Offsets count source bytes: é takes two, so the surrogate after it is bad at 2. Only the
    // first bad byte is reported, though Checked goes on and replaces each one. The literal
    // "a\xff" "b\xc3" is split because b would otherwise be read as a hex digit. For the surrogate
    // pair, U+1F4E6 less 0x10000 is 0xF4E6; its upper bits 0x3D give d83d and its lower ten bits
    // 0xE6 give dce6.
    Case const cases[] = {
        {"checked: plain", Checked, "Bánh quy bơ hộp 📦", "Bánh quy bơ hộp 📦", {}},
        {"checked: quotes and backslash", Checked, R"(a"b\c/)", R"(a\"b\\c/)", {}},
        {"checked: controls, DEL as it is", Checked, controls, R"(\b\t\n\f\r\u0001\u001f)" "\x7f", {}},
        {"checked: NUL", Checked, nul, R"(a\u0000b)", {}},
        {"checked: line separator as it is", Checked, "\u2028", "\u2028", {}},
        {"checked: stray bytes", Checked, "a\xff" "b\xc3", "a\uFFFDb\uFFFD", 1},
        {"checked: overlong, one U+FFFD a byte", Checked, "\xc0\x80\"", "\uFFFD\uFFFD\\\"", 0},
        {"checked: surrogate", Checked, "ok\xed\xa0\x80", "ok\uFFFD\uFFFD\uFFFD", 2},
        {"trusted: escapes as checked", Trusted, std::string(R"(a"b\)") + controls, R"(a\"b\\\b\t\n\f\r\u0001\u001f)" "\x7f", {}},
        {"trusted: other bytes unread", Trusted, "Nợ \xff\xc3", "Nợ \xff\xc3", {}},
        {"ascii: a JSON text's quotes stay", Ascii, R"({"a":[1,null],"b":"x\"\\"})", R"({"a":[1,null],"b":"x\"\\"})", {}},
        {"ascii: every length of UTF-8", Ascii, "é ộ \xef\xbf\xbf 📦 \xf4\x8f\xbf\xbf", R"(\u00e9 \u1ed9 \uffff \ud83d\udce6 \udbff\udfff)", {}},
        {"ascii: controls are the text's own", Ascii, nul, nul, {}},
        {"ascii: stops at a stray byte", Ascii, "\"ab\xc3", "\"ab", 3},
        {"ascii: refuses a surrogate", Ascii, "é\xed\xa0\x80", R"(\u00e9)", 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        for (auto escape : {appended, written}) {
            auto got = escape(c.text, c.mode);
            EXPECT_EQ(got.first_bad, c.first_bad);
            // Checked carries on past a bad byte, so its whole text is compared. Ascii stops
            // there, and only the part before the stop is fixed.
            if (c.mode != Ascii || !c.first_bad)
                EXPECT_EQ(got.text, c.escaped);
            else
                EXPECT_EQ(got.text.substr(0, c.escaped.size()), c.escaped);  // a refused text is not used
        }
    }
}

TEST(JsonEscape, APieceIsEscapedAloneWhereverItFallsInTheRuns)
{
    struct Piece {
        JsonEscape mode;
        std::string_view text, escaped;
    };
    Piece const pieces[] = {
        {Checked, "\"", "\\\""}, {Checked, "\\", "\\\\"}, {Checked, "\x01", "\\u0001"}, {Checked, "\n", "\\n"},
        {Checked, "ộ", "ộ"}, {Checked, "📦", "📦"}, {Checked, "\xff", "\uFFFD"}, {Checked, "\x7f", "\x7f"},
        {Trusted, "\"", "\\\""}, {Trusted, "\x1f", "\\u001f"}, {Trusted, "ộ", "ộ"}, {Trusted, "\xff", "\xff"},
        {Ascii, "é", "\\u00e9"}, {Ascii, "📦", "\\ud83d\\udce6"}, {Ascii, "\"", "\""}, {Ascii, "\x1f", "\x1f"},
    };
    for (auto const& piece : pieces) {
        // Up to 17 letters in front put the piece at each position of an eight-byte run, twice
        // over. With 6 in front, the four-byte emoji fills bytes 6 to 9 and crosses a boundary.
        for (size_t before = 0; before <= 17; ++before) {
            // With 0 the text ends on the piece, 1 leaves a tail shorter than a run, and 9 leaves
            // a full run and one byte more.
            for (size_t after : {0, 1, 9}) {
                std::string const text = std::string(before, 'a') + std::string(piece.text) + std::string(after, 'b');
                std::string const expected = std::string(before, 'a') + std::string(piece.escaped) + std::string(after, 'b');
                // Prints the text with its unprintable bytes escaped, so a failure shows which
                // piece and position it came from.
                SCOPED_TRACE(::testing::PrintToString(text));
                EXPECT_EQ(appended(text, piece.mode).text, expected);
                EXPECT_EQ(written(text, piece.mode).text, expected);
            }
        }
    }
}
