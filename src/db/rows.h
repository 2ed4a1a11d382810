// Row collection: a list query hands its running statement and a row reader
// to the collector, which pulls one record per row into a list.
//
// Contract between the pieces:
//   (1) the row step advances the statement by one row and yields a record,
//       none at the end of the rows, or the failure (of the step, or of
//       reading a column: wrong type, a NULL where a value is required);
//   (2) the first failure ends the collection: no later row is read, and the
//       partial list is dropped;
//   (3) the statement is reset when the collection ends, however it ends.
#pragma once

#include "db/connection.h"
#include "lib/error.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

template<typename> struct RowRecordOf;
template<typename T> struct RowRecordOf<Result<T>> { using type = T; };

// The record type a row reader makes: T of its Result<T>.
template<typename Read>
using row_record_t = typename RowRecordOf<std::invoke_result_t<Read&, Statement const&>>::type;

// One call of the row step: `read_row` turns the current row into a record
// (Result<T>), reading columns with the statement's checked getters.
template<typename Read>
auto next_row(Statement& statement, Read& read_row) -> Result<std::optional<row_record_t<Read>>>
{
    if (!TRY(statement.step()))
        return std::optional<row_record_t<Read>>{};
    return std::optional<row_record_t<Read>>{TRY(read_row(static_cast<Statement const&>(statement)))};
}

// Pulls records until the row step yields none or fails. No storage is
// reserved for an empty result; the first reservation holds 4 records and
// each growth doubles it. A failing reset is ignored.
template<typename Read>
auto collect_rows(Statement& statement, Read&& read_row) -> Result<std::vector<row_record_t<Read>>>
{
    struct ResetAtEnd {
        Statement& statement;
        ~ResetAtEnd() { statement.reset(); }
    } reset_at_end{statement};
    std::vector<row_record_t<Read>> records;
    while (auto record = TRY(next_row(statement, read_row))) {
        if (records.size() == records.capacity())
            records.reserve(records.empty() ? 4 : records.capacity() * 2);
        records.push_back(std::move(*record));
    }
    return records;
}

// The query function's side: the list, or the first failure as Internal
// (its text kept).
template<typename Read>
auto query_rows(Statement& statement, Read&& read_row)
    -> Result<std::vector<row_record_t<Read>>>
{
    auto records = collect_rows(statement, read_row);
    if (records.is_error())
        return internal(records.error().message);
    return records;
}
