#include "contract/json_writer.h"

#include "lib/text.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace {

struct ByteTexts {
    std::array<std::array<char, 4>, 256> text {};  // digits, then a comma
    std::array<uint8_t, 256> length {};
    ByteTexts()
    {
        for (unsigned i = 0; i < 256; ++i) {
            auto [end, error] = std::to_chars(text[i].data(), text[i].data() + 3, i);
            (void)error;
            *end = ',';
            length[i] = uint8_t(end - text[i].data());
        }
    }
};

ByteTexts const byte_texts;

}

void JsonWriter::key(std::string_view name)
{
    // Keys are the records' own camelCase names: nothing to escape or check.
    // Comma, quotes and colon go in with the name, in one append.
    char text[64];
    if (name.size() + 4 > sizeof text) {
        separate();
        m_out += '"';
        m_out += name;
        m_out += "\":";
        m_needs_comma = false;
        return;
    }
    char* at = text;
    if (m_needs_comma)
        *at++ = ',';
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at++ = ':';
    m_out.append(text, size_t(at - text));
    m_needs_comma = false;
}

void JsonWriter::null()
{
    separate();
    m_out += "null";
}

void JsonWriter::boolean(bool value)
{
    separate();
    m_out += value ? "true" : "false";
}

namespace {

// Shortest round-trip digits, in the C locale's form whatever the process's,
// after the comma when one is due: one append.
template<typename Number>
void append_number(std::string& out, bool comma, Number value)
{
    char buffer[40];
    buffer[0] = ',';
    auto [end, error] = std::to_chars(buffer + 1, buffer + sizeof buffer, value);
    (void)error;
    out.append(comma ? buffer : buffer + 1, end);
}

}

void JsonWriter::integer(int64_t value)
{
    append_number(m_out, m_needs_comma, value);
    m_needs_comma = true;
}

void JsonWriter::unsigned_integer(uint64_t value)
{
    append_number(m_out, m_needs_comma, value);
    m_needs_comma = true;
}

void JsonWriter::floating(double value)
{
    append_number(m_out, m_needs_comma, value);
    m_needs_comma = true;
}

void JsonWriter::optional_integer(std::optional<int64_t> const& value)
{
    if (value)
        integer(*value);
    else
        null();
}

namespace {

// Bytes that end a run of plain text: quote, backslash, control characters
// and the first byte of a multi-byte sequence, which is checked in passing.
struct StopBytes {
    std::array<bool, 256> stop {};
    StopBytes()
    {
        for (unsigned c = 0; c < 256; ++c)
            stop[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    }
};

StopBytes const escapes_and_multi_byte;

constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;

// Whether any of the eight bytes is a stop byte: below 0x20, a quote, a
// backslash or 0x80 and above.
inline bool has_stop_byte(uint64_t word)
{
    auto zero_byte = [](uint64_t v) { return (v - ones) & ~v & highs; };
    return ((word | ((word - 0x20 * ones) & ~word)) & highs) | zero_byte(word ^ ('"' * ones)) | zero_byte(word ^ ('\\' * ones));
}

}

void JsonWriter::text(std::string_view value)
{
    static constexpr char hex[] = "0123456789abcdef";
    char const* const data = value.data();
    size_t const size = value.size();
    // One reservation for the common case of nothing to escape.
    m_out.reserve(m_out.size() + size + 3);
    if (m_needs_comma)
        m_out += ',';
    m_needs_comma = true;
    m_out += '"';
    auto const& stops = escapes_and_multi_byte.stop;
    size_t i = 0;
    while (i < size) {
        // Plain bytes eight at a time, then one by one; a well-formed
        // multi-byte character stays in the run.
        size_t run = i;
        for (;;) {
            while (run + 8 <= size) {
                uint64_t word;
                std::memcpy(&word, data + run, 8);
                if (has_stop_byte(word))
                    break;
                run += 8;
            }
            while (run < size && !stops[static_cast<unsigned char>(data[run])])
                ++run;
            if (run < size && static_cast<unsigned char>(data[run]) >= 0x80) {
                if (size_t length = utf8_sequence_length(reinterpret_cast<uint8_t const*>(data + run), size - run)) {
                    run += length;
                    continue;
                }
            }
            break;
        }
        m_out.append(data + i, run - i);
        i = run;
        if (i >= size)
            break;
        unsigned char c = static_cast<unsigned char>(data[i]);
        ++i;
        if (c >= 0x80) {
            if (!m_failure)
                m_failure = "invalid UTF-8 in a text at byte " + std::to_string(i - 1);
            m_out += "\xEF\xBF\xBD";
            continue;
        }
        switch (c) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\b': m_out += "\\b"; break;
        case '\t': m_out += "\\t"; break;
        case '\n': m_out += "\\n"; break;
        case '\f': m_out += "\\f"; break;
        case '\r': m_out += "\\r"; break;
        default:
            m_out += "\\u00";
            m_out += hex[c >> 4];
            m_out += hex[c & 0xF];
        }
    }
    m_out += '"';
}

void JsonWriter::bytes(std::span<uint8_t const> value)
{
    separate();
    if (m_marked) {
        // A framed call's reply: the mark here, the bytes beside the text.
        m_out += '"';
        m_out += byte_array_mark;
        m_out += std::to_string(m_marked->size());
        m_out += '"';
        m_marked->emplace_back(value.begin(), value.end());
        return;
    }
    m_out += '[';
    if (!value.empty()) {
        size_t start = m_out.size();
        m_out.resize(start + value.size() * 4);
        char* out = m_out.data() + start;
        for (uint8_t b : value) {
            auto const& t = byte_texts.text[b];
            // Always copy four: digits and comma, the tail overwritten next.
            out[0] = t[0];
            out[1] = t[1];
            out[2] = t[2];
            out[3] = t[3];
            out += byte_texts.length[b] + 1;
        }
        m_out.resize(size_t(out - m_out.data()) - 1);  // drops the last comma
    }
    m_out += ']';
    m_needs_comma = true;
}
