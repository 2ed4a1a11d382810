/*
 * Makes room for at least `more` further bytes; realloc may move the data, so views taken earlier
 * then dangle.
 */
#include "contract/json_buffer.h"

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
