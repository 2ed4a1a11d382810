// Writes compact UTF-8 JSON straight into one growing buffer, the way every
// reply body is written: no document tree, numbers through std::to_chars so
// the process locale (which may use "," as the decimal mark) never matters.
#pragma once

#include "contract/byte_arrays.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class JsonWriter {
public:
    // `marked`: where a framed call's reply keeps its byte arrays, each
    // written as its mark (contract/byte_arrays.h); none: as numbers.
    explicit JsonWriter(MarkedArrays* marked = nullptr) : m_marked(marked) { m_out.reserve(128); }

    void begin_object() { separate(); m_out += '{'; m_needs_comma = false; }
    void end_object() { m_out += '}'; m_needs_comma = true; }
    void begin_array() { separate(); m_out += '['; m_needs_comma = false; }
    void end_array() { m_out += ']'; m_needs_comma = true; }

    // A member's key; its value follows with one of the value calls.
    void key(std::string_view name);
    // A key from outside (any text), escaped like a text value.
    void key_text(std::string_view name)
    {
        text(name);
        m_out += ':';
        m_needs_comma = false;
    }

    void null();
    void boolean(bool value);
    void integer(int64_t value);
    void unsigned_integer(uint64_t value);
    // The shortest digits that read back; a finite value only (JSON has no other).
    void floating(double value);
    void text(std::string_view value);
    void optional_integer(std::optional<int64_t> const& value);
    // A value that is already compact JSON text, written as it stands.
    void raw(std::string_view json) { separate(); m_out += json; }
    // One decimal integer 0..255 per byte; a mark instead for a writer
    // made with its marked arrays.
    void bytes(std::span<uint8_t const> value);

    // Room for `more` bytes beyond what is written, so that a long list
    // grows its buffer once instead of doubling it again and again.
    void reserve_more(size_t more) { m_out.reserve(m_out.size() + more); }

    // The first failure met while writing (a text that is not UTF-8), if any.
    std::optional<std::string> const& failure() const { return m_failure; }
    std::string release() { return std::move(m_out); }
    std::string const& buffer() const { return m_out; }

private:
    void separate()
    {
        if (m_needs_comma)
            m_out += ',';
        m_needs_comma = true;
    }

    std::string m_out;
    MarkedArrays* m_marked;
    bool m_needs_comma = false;
    std::optional<std::string> m_failure;
};

// A reply already written as compact JSON text: the list commands write each
// row's object as they read it, and the text is the reply as it stands.
struct JsonText {
    std::string json;
};

// A list reply already written, named by the record each element is: the
// contract's description of a command reads it from the result type.
template<typename Record>
struct JsonList : JsonText {
    using record_type = Record;
};
