// Row collection: a list query hands its running statement and a row reader
// to the collector, which pulls one record per row into a list.
//
// Contract between the pieces:
//   (1) the row step advances the statement by one row and yields a record,
//       or nothing at the end of the rows and after any failure;
//   (2) the first failure (of the step, or of reading a column: wrong type, a
//       NULL where a value is required) is parked in the query's error slot;
//       the collector itself never fails;
//   (3) a list is the query's result only when the slot stayed empty: a
//       partial list is dropped.
#pragma once

#include "db/connection.h"
#include "lib/error.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Owned by the query function, written only by the row step.
using RowErrorSlot = std::optional<AppError>;

template<typename> struct RowRecordOf;
template<typename T> struct RowRecordOf<Result<T>> { using type = T; };

// The record type a row reader makes: T of its Result<T>.
template<typename Read>
using row_record_t = typename RowRecordOf<std::invoke_result_t<Read&, Statement const&>>::type;

// One call of the row step: `read_row` turns the current row into a record
// (Result<T>), reading columns with the statement's checked getters.
template<typename Read>
auto next_row(Statement& statement, Read& read_row, RowErrorSlot& slot)
    -> std::optional<row_record_t<Read>>
{
    auto stepped = statement.step();
    if (stepped.is_error()) {
        slot = stepped.release_error();
        statement.reset();
        return std::nullopt;
    }
    if (!stepped.value()) {
        statement.reset();
        return std::nullopt;
    }
    auto record = read_row(static_cast<Statement const&>(statement));
    if (record.is_error()) {
        slot = record.release_error();
        return std::nullopt;
    }
    return record.release_value();
}

// Pulls records until the row step yields nothing. No storage is reserved
// for an empty result; the first reservation holds 4 records and each growth
// doubles it. The statement is reset at the end (a failing reset is ignored).
template<typename Read>
auto collect_rows(Statement& statement, Read&& read_row, RowErrorSlot& slot)
    -> std::vector<row_record_t<Read>>
{
    std::vector<row_record_t<Read>> records;
    auto record = next_row(statement, read_row, slot);
    if (record) {
        records.reserve(4);
        do {
            if (records.size() == records.capacity())
                records.reserve(records.capacity() * 2);
            records.push_back(std::move(*record));
            record = next_row(statement, read_row, slot);
        } while (record);
    }
    statement.reset();
    return records;
}

// The query function's side: collect, then fail with the parked error as
// Internal (its text kept), releasing any partial list.
template<typename Read>
auto query_rows(Statement& statement, Read&& read_row)
    -> Result<std::vector<row_record_t<Read>>>
{
    RowErrorSlot slot;
    auto records = collect_rows(statement, read_row, slot);
    if (slot)
        return internal(slot->message);
    return records;
}
