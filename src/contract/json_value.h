// The argument object of a command call, read once from its JSON text.
//
// A small document of our own rather than a general JSON library, because
// pictures cross the boundary as arrays of small integers (up to 20 MiB in
// one call): an array whose elements are all integers 0..255 is kept as one
// byte per element. Numbers keep the class their text gives them: a
// non-negative integer, a negative integer, or floating point (any fraction
// or exponent, "-0", and integers beyond both 64-bit ranges). An object holds
// each key once, the last value of a repeated key, sorted by the keys' bytes.
#pragma once

#include "lib/error.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct JsonMember;

class JsonValue {
public:
    enum class Kind : uint8_t { Null, Boolean, PositiveInteger, NegativeInteger, Float, String, Array, Object };

    struct ByteArray {
        std::vector<uint8_t> bytes;
    };

    JsonValue() = default;
    static JsonValue boolean(bool value);
    static JsonValue positive_integer(uint64_t value);
    static JsonValue negative_integer(int64_t value);
    static JsonValue floating(double value);
    static JsonValue string(std::string value);
    static JsonValue array(std::vector<JsonValue> items);
    static JsonValue byte_array(std::vector<uint8_t> bytes);
    static JsonValue object(std::vector<JsonMember> members);  // sorts and keeps the last of a repeated key

    Kind kind() const;
    bool is_object() const { return kind() == Kind::Object; }

    bool as_boolean() const { return std::get<1>(m_data); }
    uint64_t as_positive() const { return std::get<2>(m_data); }
    int64_t as_negative() const { return std::get<3>(m_data); }
    double as_float() const { return std::get<4>(m_data); }
    std::string const& as_string() const { return std::get<5>(m_data); }

    // Arrays: either form answers these.
    size_t array_size() const;
    JsonValue array_element(size_t index) const;  // a copy; cheap for the byte form
    // The elements when the array is in byte form, else none.
    std::optional<std::span<uint8_t const>> array_bytes() const;
    // The elements when the array is in general form, else none.
    std::vector<JsonValue> const* array_items() const;

    std::vector<JsonMember> const& members() const;
    JsonValue const* find(std::string_view key) const;

private:
    using Data = std::variant<std::monostate, bool, uint64_t, int64_t, double, std::string, std::vector<JsonValue>, ByteArray,
                              std::vector<JsonMember>>;
    explicit JsonValue(Data data);
    Data m_data;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// Defined here, where JsonMember is complete: the value's variant holds a
// vector of members, and a vector's element type must be complete wherever
// the vector is built or destroyed (clang checks this; GCC lets it pass).
inline JsonValue::JsonValue(Data data) : m_data(std::move(data)) {}
inline JsonValue JsonValue::boolean(bool value) { return JsonValue(Data(std::in_place_index<1>, value)); }
inline JsonValue JsonValue::positive_integer(uint64_t value) { return JsonValue(Data(std::in_place_index<2>, value)); }
inline JsonValue JsonValue::negative_integer(int64_t value) { return JsonValue(Data(std::in_place_index<3>, value)); }
inline JsonValue JsonValue::floating(double value) { return JsonValue(Data(std::in_place_index<4>, value)); }
inline JsonValue JsonValue::string(std::string value) { return JsonValue(Data(std::in_place_index<5>, std::move(value))); }
inline JsonValue JsonValue::array(std::vector<JsonValue> items) { return JsonValue(Data(std::in_place_index<6>, std::move(items))); }
inline JsonValue JsonValue::byte_array(std::vector<uint8_t> bytes)
{
    return JsonValue(Data(std::in_place_index<7>, ByteArray {std::move(bytes)}));
}
inline std::vector<JsonMember> const& JsonValue::members() const { return std::get<8>(m_data); }

struct JsonParseError {
    std::string message;
    size_t offset;
};

// Strict JSON (RFC 8259) with nesting up to 128 levels; the whole text must
// be one value, surrounded by white space at most.
Result<JsonValue, JsonParseError> parse_json(std::string_view text);
// The same, where each mark of a byte array sent beside the text
// (contract/byte_arrays.h) reads as the JSON array of that array's bytes.
// Only the next unused array's mark is one; any other such string is read,
// and refused, as a lone surrogate. `used` answers how many were taken.
Result<JsonValue, JsonParseError> parse_json(std::string_view text, std::span<std::span<uint8_t const> const> sent, size_t& used);
