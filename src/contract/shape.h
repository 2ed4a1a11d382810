// The shape of a described value as the page sees it: each record's keys in
// its table's order with the kind of value under each. It is read from the
// same field tables that decode and encode walk, so the page's declarations
// can be checked against it (tools/contract-types.cpp).
//
// A value's kind is one word or a nesting of them:
//     integer, text, boolean, bytes (a byte array), null (no value),
//     list<kind>, optional<kind> (the kind or null), or a record's name.
#pragma once

#include "contract/fields.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

struct FieldShape {
    std::string key;
    std::string kind;
    bool may_be_absent = false;
};

struct RecordShape {
    std::string name;
    std::vector<FieldShape> fields;
};

// The records a shape names, each once, in the order first reached.
using RecordShapes = std::vector<RecordShape>;

// A command as the page sees it: its arguments in the body's order and its
// result's kind.
struct CommandShape {
    std::vector<FieldShape> arguments;
    std::string result;
};

template<typename T>
std::string shape_of(RecordShapes& records);

namespace shape_detail {

template<typename T>
inline constexpr bool is_optional = false;
template<typename T>
inline constexpr bool is_optional<std::optional<T>> = true;
template<typename T>
inline constexpr bool is_vector = false;
template<typename T>
inline constexpr bool is_vector<std::vector<T>> = true;

template<auto Member>
FieldShape field_shape(Field<Member> const& field, RecordShapes& records)
{
    using Type = typename MemberOf<decltype(Member)>::Type;
    return {std::string(field.key), shape_of<Type>(records), field.may_be_absent};
}

template<Described T>
std::string record_shape(RecordShapes& records)
{
    static constexpr auto table = T::fields();
    std::string name(table.type_name);
    for (auto const& known : records) {
        if (known.name == name)
            return name;
    }
    size_t const at = records.size();
    records.push_back({name, {}});
    // Nested records are listed after this one.
    std::vector<FieldShape> fields;
    std::apply([&](auto const&... field) { (fields.push_back(field_shape(field, records)), ...); }, table.members);
    records[at].fields = std::move(fields);
    return name;
}

}

template<typename T>
std::string shape_of(RecordShapes& records)
{
    if constexpr (std::is_void_v<T>)
        return "null";
    else if constexpr (std::is_same_v<T, bool>)
        return "boolean";
    else if constexpr (std::is_integral_v<T>)
        return "integer";
    else if constexpr (std::is_same_v<T, std::string>)
        return "text";
    else if constexpr (std::is_same_v<T, std::vector<uint8_t>>)
        return "bytes";
    else if constexpr (shape_detail::is_optional<T>)
        return "optional<" + shape_of<typename T::value_type>(records) + ">";
    else if constexpr (shape_detail::is_vector<T>)
        return "list<" + shape_of<typename T::value_type>(records) + ">";
    else
        return shape_detail::record_shape<T>(records);
}
