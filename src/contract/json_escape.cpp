/*
 * Escapes text for JSON in one loop, compiled for each mode and each kind of output. The loop
 * copies the longest run of bytes that need no change, deals with the one byte or character that
 * ended it, and goes on until the text is used up. A run is scanned eight bytes at a time and
 * finished by a table; both tests must agree, or a byte would be copied that should have been
 * escaped. The outer functions only choose the output: a growing string, or room the caller has
 * reserved.
 */
#include "contract/json_escape.h"

#include "lib/text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr char hex[] = "0123456789abcdef";
constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;

// The bytes that end a run copied as it is: in a string, quotes,
// backslashes and controls, and (checking) the first byte of a multi-byte
// sequence, checked in passing; in ASCII, only bytes beyond it.
template<JsonEscape mode>
constexpr bool stops(unsigned char c)
{
    if constexpr (mode == JsonEscape::Ascii)
        return c >= 0x80;
    else
        return c < 0x20 || c == '"' || c == '\\' || (mode == JsonEscape::Checked && c >= 0x80);
}

template<JsonEscape mode>
constexpr std::array<bool, 256> stop_table()
{
    std::array<bool, 256> table {};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = stops<mode>(static_cast<unsigned char>(c));
    return table;
}

template<JsonEscape mode>
constexpr std::array<bool, 256> stop_bytes = stop_table<mode>();

// Whether any of eight bytes stops the run, by the same rule as stops().
template<JsonEscape mode>
inline bool has_stop_byte(uint64_t word)
{
    if constexpr (mode == JsonEscape::Ascii) {
        return word & highs;
    } else {
        // Exact for the word as a whole, which is all that is asked: a borrow from a zero byte may
        // also mark the byte above it, but without a zero byte nothing is marked.
        auto zero_byte = [](uint64_t v) { return (v - ones) & ~v & highs; };
        uint64_t below_space = (word - 0x20 * ones) & ~word;
        // The word's own top bits pass the mask below, so any byte from 0x80 on stops the run too.
        if constexpr (mode == JsonEscape::Checked)
            below_space |= word;
        return (below_space & highs) | zero_byte(word ^ ('"' * ones)) | zero_byte(word ^ ('\\' * ones));
    }
}

struct StringOut {
    std::string& out;
    void append(char const* data, size_t size) { out.append(data, size); }
    void put(char c) { out += c; }
};

// Into room reserved beforehand: no check per byte.
struct RoomOut {
    char* at;
    void append(char const* data, size_t size)
    {
        std::memcpy(at, data, size);
        at += size;
    }
    void put(char c) { *at++ = c; }
};

template<typename Out>
void put_unit(Out& out, uint32_t unit)
{
    char const text[6] = {'\\', 'u', hex[unit >> 12], hex[(unit >> 8) & 15], hex[(unit >> 4) & 15], hex[unit & 15]};
    out.append(text, 6);
}

template<JsonEscape mode, typename Out>
std::optional<size_t> escape(Out& out, std::string_view text)
{
    char const* const data = text.data();
    auto const* const bytes = reinterpret_cast<uint8_t const*>(data);
    size_t const size = text.size();
    auto const& stop = stop_bytes<mode>;
    std::optional<size_t> first_bad;
    size_t i = 0;
    while (i < size) {
        // Plain bytes eight at a time, then one by one; while checking, a
        // well-formed multi-byte character stays in the run.
        size_t run = i;
        for (;;) {
            while (run + 8 <= size) {
                uint64_t word;
                std::memcpy(&word, data + run, 8);
                // The word only tells that a stop byte is there; the byte loop below finds where.
                if (has_stop_byte<mode>(word))
                    break;
                run += 8;
            }
            while (run < size && !stop[bytes[run]])
                ++run;
            if constexpr (mode == JsonEscape::Checked) {
                if (run < size && bytes[run] >= 0x80) {
                    if (size_t length = utf8_sequence_length(bytes + run, size - run)) {
                        run += length;
                        continue;
                    }
                }
            }
            break;
        }
        out.append(data + i, run - i);
        i = run;
        if (i >= size)
            break;
        unsigned char const c = bytes[i];
        if (c >= 0x80) {
            if constexpr (mode == JsonEscape::Ascii) {
                size_t const length = utf8_sequence_length(bytes + i, size - i);
                if (length == 0)
                    return i;
                // Keeps the payload bits of the lead byte: five for length 2, four for 3, three
                // for 4. E2 82 AC starts as 2, then becomes 0x82 and 0x20AC.
                uint32_t code = c & (0x7F >> length);
                for (size_t k = 1; k < length; ++k)
                    code = (code << 6) | (bytes[i + k] & 0x3F);
                i += length;
                if (code >= 0x10000) {
                    // U+1F600 less 0x10000 is 0xF600: the upper bits give 0xD83D, the lower ten
                    // 0xDE00.
                    put_unit(out, 0xD800 + ((code - 0x10000) >> 10));
                    put_unit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
                } else {
                    put_unit(out, code);
                }
            } else {
                // Checked: the run ended here, so no sequence starts here.
                if (!first_bad)
                    first_bad = i;
                // Three bytes for one, within json_escaped_bound().
                out.append("\xEF\xBF\xBD", 3);
                ++i;
            }
            continue;
        }
        // Ascii mode does not get here, as its runs end only at bytes from 0x80 on.
        ++i;
        out.put('\\');
        switch (c) {
        case '"': out.put('"'); break;
        case '\\': out.put('\\'); break;
        case '\b': out.put('b'); break;
        case '\t': out.put('t'); break;
        case '\n': out.put('n'); break;
        case '\f': out.put('f'); break;
        case '\r': out.put('r'); break;
        default: {
            char const unit[5] = {'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(unit, 5);
        }
        }
    }
    return first_bad;
}

template<typename Out>
std::optional<size_t> escape(Out& out, std::string_view text, JsonEscape mode)
{
    switch (mode) {
    case JsonEscape::Checked: return escape<JsonEscape::Checked>(out, text);
    case JsonEscape::Trusted: return escape<JsonEscape::Trusted>(out, text);
    case JsonEscape::Ascii: return escape<JsonEscape::Ascii>(out, text);
    }
    return std::nullopt;
}

}

std::optional<size_t> append_json_escaped(std::string& out, std::string_view text, JsonEscape mode)
{
    StringOut sink {out};
    return escape(sink, text, mode);
}

char* write_json_escaped(char* out, std::string_view text, JsonEscape mode, std::optional<size_t>* first_bad)
{
    RoomOut sink {out};
    auto bad = escape(sink, text, mode);
    if (first_bad)
        *first_bad = bad;
    // When Ascii mode meets a bad byte, this is the end of what was written before it.
    return sink.at;
}
