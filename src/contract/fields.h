// The one description of a record or an input: its name and its members with
// their JSON keys, in order. Decoding (decode.h) reads an input through it
// and encoding (encode.h) writes a record through it, so a key or an order
// is written down once.
//
// A type describes itself with a static member function:
//
//     static constexpr auto fields()
//     {
//         using T = SaleLineInput;
//         return field_table("SaleLineInput", field<&T::product_id>("productId"), ...);
//     }
//
// The order of the members is the order of the written object, the position
// of each value in the array form, and the order in which absent keys are
// reported.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>

template<auto Member>
struct Field {
    std::string_view key;
    bool may_be_absent = false;  // decoding: an absent key means none (optional values only)
};

template<auto Member>
constexpr Field<Member> field(std::string_view key)
{
    return {key, false};
}

// A member whose key may be left out: it then decodes as none.
template<auto Member>
constexpr Field<Member> field_may_be_absent(std::string_view key)
{
    return {key, true};
}

template<typename... Members>
struct FieldTable {
    std::string_view type_name;  // as refusals name it: "struct {type_name}"
    std::tuple<Members...> members;
    static constexpr size_t count = sizeof...(Members);
};

template<typename... Members>
constexpr FieldTable<Members...> field_table(std::string_view type_name, Members... members)
{
    return {type_name, {members...}};
}

template<typename T>
concept Described = requires { T::fields(); };

// The member pointer's class and type.
template<typename>
struct MemberOf;
template<typename C, typename M>
struct MemberOf<M C::*> {
    using Class = C;
    using Type = M;
};
