#include "contract/json_buffer.h"

#include <new>

namespace {

constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;

// Whether any of the eight bytes is below 0x20, a quote or a backslash.
inline bool has_escape_byte(uint64_t word)
{
    auto zero_byte = [](uint64_t v) { return (v - ones) & ~v & highs; };
    return ((word - 0x20 * ones) & ~word & highs) | zero_byte(word ^ ('"' * ones)) | zero_byte(word ^ ('\\' * ones));
}

inline bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}

void JsonBuffer::grow(size_t more)
{
    size_t capacity = m_capacity ? m_capacity : 4096;
    while (capacity < m_size + more)
        capacity *= 2;
    void* grown = std::realloc(m_data, capacity);
    if (!grown)
        throw std::bad_alloc();
    m_data = static_cast<char*>(grown);
    m_capacity = capacity;
}

void JsonBuffer::put_text(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    char const* const data = text.data();
    size_t const size = text.size();
    reserve_more(size * 6 + 2);  // every byte escaped at worst
    char* out = m_data + m_size;
    *out++ = '"';
    size_t i = 0;
    while (i < size) {
        size_t run = i;
        while (run + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, data + run, 8);
            if (has_escape_byte(word))
                break;
            run += 8;
        }
        while (run < size && !needs_escape(static_cast<unsigned char>(data[run])))
            ++run;
        std::memcpy(out, data + i, run - i);
        out += run - i;
        if (run == size)
            break;
        unsigned char const c = static_cast<unsigned char>(data[run]);
        i = run + 1;
        *out++ = '\\';
        switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\b': *out++ = 'b'; break;
        case '\t': *out++ = 't'; break;
        case '\n': *out++ = 'n'; break;
        case '\f': *out++ = 'f'; break;
        case '\r': *out++ = 'r'; break;
        default:
            *out++ = 'u', *out++ = '0', *out++ = '0';
            *out++ = hex[c >> 4], *out++ = hex[c & 15];
        }
    }
    *out++ = '"';
    m_size = size_t(out - m_data);
}
