/*
 * Turns bytes into padded Base64 text and back, three bytes to four characters at a time, with a
 * shorter last group handled apart. Both directions work from one alphabet, the decoder through a
 * reverse table computed from it at compile time. Decoding gives nothing at the first group that
 * breaks a rule.
 */
#include "lib/base64.h"

#include <array>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Byte to six-bit value, -1 for a byte outside the alphabet. '=' is such a byte, so padding
// anywhere but at the end fails the decoder's sign test.
constexpr std::array<int8_t, 256> values = [] {
    std::array<int8_t, 256> table {};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}();

}

std::string base64_encode(std::span<uint8_t const> bytes)
{
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters, none give 0. Filled with
    // '=', so the tail below writes just its data characters.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        uint32_t n = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        o[0] = alphabet[n >> 18];
        o[1] = alphabet[(n >> 12) & 63];
        o[2] = alphabet[(n >> 6) & 63];
        o[3] = alphabet[n & 63];
    }
    if (size_t rest = bytes.size() - i) {
        // One byte left, 0x4D: n is 0x4D0000, the sextets are 19 and 16, and the text is "TQ==".
        uint32_t n = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        o[0] = alphabet[n >> 18];
        o[1] = alphabet[(n >> 12) & 63];
        if (rest == 2)
            o[2] = alphabet[(n >> 6) & 63];
    }
    return out;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    // Sized once and written in place: a picture is millions of bytes.
    std::vector<uint8_t> out(text.size() / 4 * 3 - padding);
    uint8_t* o = out.data();
    size_t const whole = text.empty() ? 0 : text.size() - (padding ? 4 : 0);
    // Unsigned, so that a byte from 0x80 up indexes the table's upper half and not a negative
    // place.
    auto const* p = reinterpret_cast<unsigned char const*>(text.data());
    for (size_t i = 0; i < whole; i += 4, o += 3) {
        int a = values[p[i]], b = values[p[i + 1]], c = values[p[i + 2]], d = values[p[i + 3]];
        // A single -1 makes the whole OR negative, so one test covers four characters.
        if ((a | b | c | d) < 0)
            return std::nullopt;
        uint32_t n = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
        o[0] = uint8_t(n >> 16);
        o[1] = uint8_t(n >> 8);
        o[2] = uint8_t(n);
    }
    if (padding) {
        size_t i = text.size() - 4;
        // With two padding characters the third is known to be '=' and counts as zero bits; with
        // one it must be in the alphabet.
        int a = values[p[i]], b = values[p[i + 1]], c = padding == 1 ? values[p[i + 2]] : 0;
        if ((a | b | c) < 0)
            return std::nullopt;
        uint32_t n = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6;
        // The bits past the last byte are zero in the one text of these bytes.
        if ((padding == 2 && (n & 0xFFFF) != 0) || (padding == 1 && (n & 0xFF) != 0))
            return std::nullopt;
        o[0] = uint8_t(n >> 16);
        if (padding == 1)
            o[1] = uint8_t(n >> 8);
    }
    return out;
}
