// The pieces of a list's reply, written as its rows are read: fixed key
// texts as literals, integers, and texts already checked as UTF-8 (by
// RowReader), which are only escaped. One buffer that grows by doubling and
// is never cleared first; the list copies its parts out in their order.
#pragma once

#include "contract/json_escape.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

class JsonBuffer {
public:
    JsonBuffer() = default;
    JsonBuffer(JsonBuffer const&) = delete;
    JsonBuffer& operator=(JsonBuffer const&) = delete;
    ~JsonBuffer() { std::free(m_data); }

    void reserve_more(size_t more)
    {
        if (m_size + more > m_capacity)
            grow(more);
    }

    template<size_t N>
    void put(char const (&literal)[N])
    {
        reserve_more(N - 1);
        std::memcpy(m_data + m_size, literal, N - 1);
        m_size += N - 1;
    }
    void put(std::string_view bytes)
    {
        reserve_more(bytes.size());
        std::memcpy(m_data + m_size, bytes.data(), bytes.size());
        m_size += bytes.size();
    }
    void put_integer(int64_t value)
    {
        reserve_more(20);
        m_size = size_t(std::to_chars(m_data + m_size, m_data + m_size + 20, value).ptr - m_data);
    }
    // Quotes, backslashes and control characters escaped, the rest as it is
    // (JsonEscape::Trusted).
    void put_text(std::string_view valid_utf8)
    {
        reserve_more(json_escaped_bound(valid_utf8.size()) + 2);
        char* out = m_data + m_size;
        *out++ = '"';
        out = write_json_escaped(out, valid_utf8, JsonEscape::Trusted);
        *out++ = '"';
        m_size = size_t(out - m_data);
    }

    size_t size() const { return m_size; }
    std::string_view view(size_t from, size_t to) const { return {m_data + from, to - from}; }

private:
    void grow(size_t more);  // throws std::bad_alloc as a string would

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
