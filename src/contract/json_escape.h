// The one JSON text escaper. Every text a reply carries passes through it,
// in the mode its origin allows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class JsonEscape {
    // A text from outside, inside a string: quotes, backslashes and control
    // characters escaped, UTF-8 checked on the way; each byte that starts no
    // well-formed sequence is written as U+FFFD and the rest goes on.
    Checked,
    // A text already checked as UTF-8 (a RowReader's), inside a string:
    // escaped as Checked, its other bytes copied unread.
    Trusted,
    // A whole JSON text made ASCII: each character beyond it as its \u
    // escape (a surrogate pair beyond U+FFFF), every other byte as it is.
    // Such characters stand only inside strings, so the value is the same.
    // Stops at a byte that is not UTF-8: the text is then refused.
    Ascii,
};

// What escaping may write for `size` bytes at the most, in any mode.
constexpr size_t json_escaped_bound(size_t size) { return size * 6; }

// Appends `text` escaped by `mode` (without quotes) to `out`. Answers the
// offset of the first byte that is not UTF-8, if any; Trusted never looks.
std::optional<size_t> append_json_escaped(std::string& out, std::string_view text, JsonEscape mode);

// The same into `out`, which has room for json_escaped_bound(text.size())
// bytes: for a buffer reserved once. Answers the end of what it wrote.
char* write_json_escaped(char* out, std::string_view text, JsonEscape mode, std::optional<size_t>* first_bad = nullptr);
