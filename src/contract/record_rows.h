// A record read from a row by its field table, as decode.h reads one from
// JSON: the table's members in order from the columns in order, each by the
// statement's checked getter of its type. A member no column holds (a list
// of records, a position into one) is passed over and left to the query
// that fills it. The SELECT names each column as its member's key in snake
// case (`unit_name AS unit`); RecordRows in tests/contract checks every
// such SELECT against its record's table.
#pragma once

#include "contract/fields.h"
#include "db/connection.h"
#include "db/rows.h"
#include "lib/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace record_rows_detail {

template<typename M>
inline constexpr bool is_column = false;
template<> inline constexpr bool is_column<int64_t> = true;
template<> inline constexpr bool is_column<bool> = true;
template<> inline constexpr bool is_column<std::string> = true;
template<> inline constexpr bool is_column<std::optional<int64_t>> = true;
template<> inline constexpr bool is_column<std::optional<std::string>> = true;
template<> inline constexpr bool is_column<std::vector<uint8_t>> = true;

template<typename M>
Result<M> read_column(Statement const& row, int column)
{
    if constexpr (std::is_same_v<M, int64_t>)
        return row.integer(column);
    else if constexpr (std::is_same_v<M, bool>)
        return row.boolean(column);
    else if constexpr (std::is_same_v<M, std::string>)
        return row.text(column);
    else if constexpr (std::is_same_v<M, std::optional<int64_t>>)
        return row.optional_integer(column);
    else if constexpr (std::is_same_v<M, std::optional<std::string>>)
        return row.optional_text(column);
    else
        return row.blob(column);
}

template<auto Member>
using member_type = typename MemberOf<decltype(Member)>::Type;

template<typename T, auto Member>
bool read_member(Statement const& row, int& column, T& record, Field<Member> const&, Result<void>& failure)
{
    if constexpr (is_column<member_type<Member>>) {
        auto value = read_column<member_type<Member>>(row, column++);
        if (value.is_error()) {
            failure = value.release_error();
            return false;
        }
        record.*Member = value.release_value();
    }
    return true;
}

}

// The record from the columns `first` on of the statement's current row.
template<Described T>
Result<T> record_from_columns(Statement const& row, int first)
{
    static constexpr auto table = T::fields();
    T record {};
    int column = first;
    Result<void> failure;
    std::apply([&](auto const&... field) { (void)(record_rows_detail::read_member(row, column, record, field, failure) && ...); },
               table.members);
    if (failure.is_error())
        return failure.release_error();
    return record;
}

// The record from the whole row: for query_rows.
template<Described T>
Result<T> record_from_row(Statement const& row)
{
    return record_from_columns<T>(row, 0);
}

// The keys of the members read from columns, in their order.
template<Described T>
std::vector<std::string_view> record_column_keys()
{
    static constexpr auto table = T::fields();
    std::vector<std::string_view> keys;
    std::apply([&](auto const&... field) {
        auto add = [&]<auto Member>(Field<Member> const& f) {
            if constexpr (record_rows_detail::is_column<record_rows_detail::member_type<Member>>)
                keys.push_back(f.key);
        };
        (add(field), ...);
    }, table.members);
    return keys;
}

// The record of the row a SELECT finds by its ?1; none when it finds none.
template<Described T>
Result<std::optional<T>> record_by_id(sqlite3* conn, std::string_view sql, int64_t id)
{
    Statement query = TRY(Statement::prepare(conn, sql));
    TRY(query.bind(1, id));
    if (!TRY(query.step()))
        return std::optional<T>();
    return std::optional<T>(TRY(record_from_row<T>(query)));
}

// The records of the rows a SELECT finds by its ?1, collected by query_rows.
template<Described T>
Result<std::vector<T>> records_by_id(sqlite3* conn, std::string_view sql, int64_t id)
{
    Statement query = TRY(Statement::prepare(conn, sql));
    TRY(query.bind(1, id));
    return query_rows(query, record_from_row<T>);
}
