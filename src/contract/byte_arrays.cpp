/*
 * Keeps, for each thread, a pointer to the reply's open list of arrays. Scopes may nest and must
 * end in reverse order, each restoring the one before.
 */
#include "contract/byte_arrays.h"

namespace {
thread_local std::vector<std::vector<uint8_t>>* open_reply_arrays = nullptr;
}

ReplyByteArrays::ReplyByteArrays(std::vector<std::vector<uint8_t>>& arrays) : m_previous(open_reply_arrays)
{
    open_reply_arrays = &arrays;
}

ReplyByteArrays::~ReplyByteArrays() { open_reply_arrays = m_previous; }

std::vector<std::vector<uint8_t>>* ReplyByteArrays::current() { return open_reply_arrays; }
