// Reading the commands' arguments out of the call's argument object.
//
// Decoding checks shape only (JSON kind, integer width). A value that does not
// decode yields one English detail naming the first fault (a DecodeError);
// decode_argument wraps it into the call's Refusal,
// "invalid args `{key}` for command `{command}`: {detail}".
#pragma once

#include "contract/fields.h"
#include "contract/json_value.h"
#include "lib/error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// The words by which refusals name the integer widths.
namespace type_words {
inline constexpr std::string_view integer = "int64_t";
inline constexpr std::string_view index = "size_t";
inline constexpr std::string_view byte = "uint8_t";
}

// Why a value did not decode, e.g. "missing field `name`".
struct DecodeError {
    std::string detail;
};

// The arguments as the call carried them.
struct CommandArguments {
    // No argument text came (a script message whose `args` is no string):
    // every key is refused, none reads as absent.
    bool no_argument_text = false;
    JsonValue const* value = nullptr;  // the parsed argument value (an object, normally)
};

// The description of a value found where another was expected, e.g.
// integer `5`, floating point `5.0`, string "a\"b", sequence, map.
std::string describe_unexpected(JsonValue const& value);
// Fewest digits that read back; plain notation for powers -5..15, else 1e+16.
std::string float_text(double value);
// A text between double quotes, with quotes, backslashes, control and other
// unprintable characters and combining marks escaped.
std::string quoted_text(std::string_view text);

// The value rules of the field types.
Result<void, DecodeError> decode_value(JsonValue const& value, int64_t& out);
Result<void, DecodeError> decode_value(JsonValue const& value, size_t& out);  // the index type
Result<void, DecodeError> decode_value(JsonValue const& value, std::string& out);
Result<void, DecodeError> decode_value(JsonValue const& value, std::optional<std::string>& out);
Result<void, DecodeError> decode_value(JsonValue const& value, bool& out);
Result<void, DecodeError> decode_value(JsonValue const& value, std::vector<uint8_t>& out);
Result<void, DecodeError> decode_value(JsonValue const& value, std::vector<int64_t>& out);

namespace decode_detail {

DecodeError invalid_type(JsonValue const& value, std::string_view expected);
DecodeError array_too_short(size_t size, std::string_view type_name, size_t count);
DecodeError array_too_long(size_t size);
inline constexpr std::string_view a_sequence = "a sequence";

// Grown as elements decode, never reserved from the count the caller sent:
// a huge array of bad elements ends at its first one.
template<typename Element, typename DecodeElement>
Result<void, DecodeError> decode_list(JsonValue const& value, std::vector<Element>& out, DecodeElement decode_element)
{
    if (value.kind() != JsonValue::Kind::Array)
        return invalid_type(value, a_sequence);
    out.clear();
    auto append = [&](JsonValue const& item) -> Result<void, DecodeError> {
        Element element {};
        TRY(decode_element(item, element));
        out.push_back(std::move(element));
        return {};
    };
    if (auto const* items = value.array_items()) {
        for (auto const& item : *items)
            TRY(append(item));
        return {};
    }
    size_t size = value.array_size();
    for (size_t i = 0; i < size; ++i)
        TRY(append(value.array_element(i)));
    return {};
}

template<typename Record>
struct FieldDecoder {
    std::string_view key;
    Result<void, DecodeError> (*decode)(JsonValue const&, Record&);
    bool may_be_absent = false;
};

template<typename Record, size_t count>
Result<void, DecodeError> decode_fields(JsonValue const& value, Record& out, std::string_view type_name,
                                        std::array<FieldDecoder<Record>, count> const& fields)
{
    if (value.kind() == JsonValue::Kind::Object) {
        std::array<bool, count> present {};
        // Members are held sorted by their keys' bytes, so the first fault
        // found is the first in that order.
        for (auto const& member : value.members()) {
            for (size_t i = 0; i < count; ++i) {
                if (fields[i].key != member.key)
                    continue;
                present[i] = true;
                TRY(fields[i].decode(member.value, out));
                break;
            }
        }
        for (size_t i = 0; i < count; ++i) {
            if (!present[i] && !fields[i].may_be_absent)
                return DecodeError {"missing field `" + std::string(fields[i].key) + "`"};
        }
        return {};
    }
    if (value.kind() == JsonValue::Kind::Array) {
        size_t size = value.array_size();
        auto const* items = value.array_items();
        for (size_t i = 0; i < count; ++i) {
            if (i >= size)
                return array_too_short(size, type_name, count);
            TRY(items ? fields[i].decode((*items)[i], out) : fields[i].decode(value.array_element(i), out));
        }
        if (size > count)
            return array_too_long(size);
        return {};
    }
    return invalid_type(value, "struct " + std::string(type_name));
}

template<typename T>
Result<void, DecodeError> decode_field_value(JsonValue const& value, T& out);

template<auto Member>
Result<void, DecodeError> decode_member(JsonValue const& value, typename MemberOf<decltype(Member)>::Class& record)
{
    return decode_field_value(value, record.*Member);
}

template<auto Member>
constexpr FieldDecoder<typename MemberOf<decltype(Member)>::Class> decoder_of(Field<Member> const& field)
{
    return {field.key, &decode_member<Member>, field.may_be_absent};
}

}

// Any described type, top-level or nested: by keys from an object, by
// position from an array (see fields.h for the order).
template<Described T>
Result<void, DecodeError> decode_record(JsonValue const& value, T& out)
{
    static constexpr auto table = T::fields();
    static constexpr auto decoders = std::apply(
        [](auto const&... field) {
            return std::array<decode_detail::FieldDecoder<T>, sizeof...(field)> {decode_detail::decoder_of(field)...};
        },
        table.members);
    return decode_detail::decode_fields(value, out, table.type_name, decoders);
}

namespace decode_detail {

template<typename T>
inline constexpr bool is_described_list = false;
template<Described T>
inline constexpr bool is_described_list<std::vector<T>> = true;

template<typename T>
Result<void, DecodeError> decode_field_value(JsonValue const& value, T& out)
{
    if constexpr (Described<T>)
        return decode_record(value, out);
    else if constexpr (is_described_list<T>)
        return decode_list(value, out, [](JsonValue const& item, typename T::value_type& element) {
            return decode_record(item, element);
        });
    else
        return decode_value(value, out);
}

}

// The value under the key (never null), or why there is none (no argument
// text, absent key).
Result<JsonValue const*, DecodeError> command_argument_value(std::string_view command, std::string_view key, CommandArguments const& args);

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail);

namespace decode_detail {

template<typename T>
Result<T, DecodeError> decode_argument_value(std::string_view command, std::string_view key, CommandArguments const& args)
{
    JsonValue const* value = TRY(command_argument_value(command, key, args));
    T out {};
    if constexpr (requires { decode_value(*value, out); })
        TRY(decode_value(*value, out));
    else
        TRY(decode_record(*value, out));
    return out;
}

}

// The argument under the key, or the call's refusal that names the key, the
// command and the detail.
template<typename T>
Result<T, Refusal> decode_argument(std::string_view command, std::string_view key, CommandArguments const& args)
{
    auto decoded = decode_detail::decode_argument_value<T>(command, key, args);
    if (decoded.is_error())
        return Refusal {invalid_args_text(key, command, decoded.error().detail)};
    return decoded.release_value();
}
