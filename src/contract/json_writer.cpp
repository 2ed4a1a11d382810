#include "contract/json_writer.h"

#include "contract/json_escape.h"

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

void JsonWriter::text(std::string_view value)
{
    // One reservation for the common case of nothing to escape.
    m_out.reserve(m_out.size() + value.size() + 3);
    if (m_needs_comma)
        m_out += ',';
    m_needs_comma = true;
    m_out += '"';
    if (auto bad = append_json_escaped(m_out, value, JsonEscape::Checked); bad && !m_failure)
        m_failure = "invalid UTF-8 in a text at byte " + std::to_string(*bad);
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
