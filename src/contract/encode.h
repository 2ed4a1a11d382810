// The JSON form of the result records: compact, every member always written
// in its fixed order, camelCase keys, an absent optional value as null.
#pragma once

#include "contract/fields.h"
#include "contract/json_writer.h"
#include "lib/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// Every described record is written member by member through its field
// table; a record with a form of its own (the update journal) overloads
// serialize beside its type.
namespace encode_detail {

inline void write_value(std::string const& value, JsonWriter& out) { out.text(value); }
inline void write_value(int64_t value, JsonWriter& out) { out.integer(value); }
inline void write_value(uint64_t value, JsonWriter& out) { out.unsigned_integer(value); }
inline void write_value(uint32_t value, JsonWriter& out) { out.unsigned_integer(value); }
inline void write_value(bool value, JsonWriter& out) { out.boolean(value); }
inline void write_value(std::optional<int64_t> const& value, JsonWriter& out) { out.optional_integer(value); }
inline void write_value(std::vector<uint8_t> const& value, JsonWriter& out) { out.bytes(value); }
template<typename T>
void write_value(std::optional<T> const& value, JsonWriter& out);
template<typename T>
void write_value(std::vector<T> const& list, JsonWriter& out);
template<typename T>
void write_value(T const& record, JsonWriter& out)
    requires requires { serialize(record, out); };

template<auto Member, typename Record>
void write_member_value(Record const& record, Field<Member> const&, JsonWriter& out)
{
    write_value(record.*Member, out);
}

template<auto Member, typename Record>
void write_member(Record const& record, Field<Member> const& field, JsonWriter& out)
{
    out.key(field.key);
    write_member_value(record, field, out);
}

}

// The record's object, member by member in its table's order.
template<Described T>
void write_described(T const& record, JsonWriter& out)
{
    static constexpr auto table = T::fields();
    out.begin_object();
    std::apply([&](auto const&... field) { (encode_detail::write_member(record, field, out), ...); }, table.members);
    out.end_object();
}

template<Described T>
void serialize(T const& record, JsonWriter& out)
{
    write_described(record, out);
}

namespace encode_detail {

template<typename T>
void write_value(std::optional<T> const& value, JsonWriter& out)
{
    if (value)
        write_value(*value, out);
    else
        out.null();
}

template<typename T>
void write_value(std::vector<T> const& list, JsonWriter& out)
{
    out.begin_array();
    if (!list.empty()) {
        size_t const before = out.buffer().size();
        write_value(list.front(), out);
        // A long list reserves room for the rest after its first element,
        // as long again for each one and an eighth more.
        if (list.size() > 16) {
            size_t const one = out.buffer().size() - before;
            out.reserve_more(one * (list.size() - 1) / 8 * 9 + 16);
        }
        for (size_t i = 1; i < list.size(); ++i)
            write_value(list[i], out);
    }
    out.end_array();
}

template<typename T>
void write_value(T const& record, JsonWriter& out)
    requires requires { serialize(record, out); }
{
    serialize(record, out);
}

}

// Any record, or a list of records, through its writer; with `marked`, its
// byte arrays kept there and marked in the text.
template<typename T>
Result<std::string> value_to_json(T const& value, MarkedArrays* marked = nullptr)
{
    JsonWriter writer(marked);
    encode_detail::write_value(value, writer);
    if (writer.failure())
        return internal(*writer.failure());
    return writer.release();
}
