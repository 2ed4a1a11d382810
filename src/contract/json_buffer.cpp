#include "contract/json_buffer.h"

#include "contract/json_escape.h"

#include <new>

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
    reserve_more(json_escaped_bound(text.size()) + 2);
    char* out = m_data + m_size;
    *out++ = '"';
    out = write_json_escaped(out, text, JsonEscape::Trusted);
    *out++ = '"';
    m_size = size_t(out - m_data);
}
