// Every sqlite3_* call lives in src/db. A connection belongs to the one call
// that opened it; statements and transactions never outlive it.
#pragma once

#include "lib/error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The SQLite failure of the connection's latest call, as the page's
// internal-error line shows it.
AppError app_error_from_sqlite(sqlite3* conn, int code);

class Connection {
public:
    Connection() = default;
    explicit Connection(sqlite3* handle) : m_handle(handle) {}
    Connection(Connection&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept;
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;
    ~Connection();

    sqlite3* get() const { return m_handle; }
    bool read_only() const;  // opened on a full disk
    bool in_transaction() const;
    int64_t last_insert_rowid() const;
    int64_t changes() const;

private:
    sqlite3* m_handle = nullptr;
};

// Read-write, create if missing, no per-connection mutex, extended result
// codes, 5 s busy timeout, the log kept at close (no checkpoint, "-wal" and
// "-shm" left in place) and emptied by a checkpoint after a commit that
// leaves it 1000 frames long, then the four PRAGMAs in their fixed order.
// With less than 1 MiB free on the file's disk it is read-only instead
// (reads answer, a write fails as a full disk), and so is every failure of
// the open itself.
Result<Connection> open_connection(std::filesystem::path const& path);

// Copies the kept log into the file and empties it, waiting for no other
// connection (busy is answered at once): after it the file alone holds every
// commit, as a copy of that one file expects.
Result<void> empty_log(std::filesystem::path const& path);

// Read-only, never creating the file, 5 s busy timeout and none of the
// working PRAGMAs: for looking at a file that is not the live database.
Result<Connection> open_read_only_connection(std::filesystem::path const& path);

// Runs a script of statements, ignoring any rows they yield.
Result<void> exec_script(sqlite3* conn, std::string_view sql);

enum class ColumnType { Integer, Real, Text, Blob, Null };

namespace bind_detail {
// Any integer an int64_t holds whole. A character, a 64-bit unsigned value
// (a size may pass INT64_MAX) and a floating value are refused at compile
// time, so that none turns into a different number by accident.
template<typename T>
inline constexpr bool is_whole_in_int64 = std::is_integral_v<T> && !std::is_same_v<T, char>
    && !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t>
    && !std::is_same_v<T, char32_t> && (std::is_signed_v<T> || sizeof(T) < sizeof(int64_t));

template<typename T>
inline constexpr bool bindable = std::is_convertible_v<T const&, std::string_view> || is_whole_in_int64<T>;
template<typename T>
inline constexpr bool bindable<std::optional<T>> = bindable<T>;
}

// What bind_all and bind_from take: a text, such an integer, or an optional of either.
template<typename T>
concept Bindable = bind_detail::bindable<T>;

class Statement {
public:
    static Result<Statement> prepare(sqlite3* conn, std::string_view sql);

    Result<void> bind(int index, int64_t value);
    Result<void> bind(int index, std::string_view text);  // SQLite copies the text
    Result<void> bind(int index, char const* text) { return bind(index, std::string_view(text)); }
    Result<void> bind(int index, std::optional<int64_t> value);
    Result<void> bind(int index, std::optional<std::string> const& value);
    Result<void> bind_blob(int index, std::span<uint8_t const> bytes);  // SQLite copies the bytes
    Result<void> bind_null(int index);

    // Binds the values to ?1, ?2, ... in turn and returns the first failure,
    // binding nothing after it. A text (std::string, std::string_view,
    // char const*) goes to SQLite as a view, an integer as int64_t, an empty
    // optional as NULL.
    template<Bindable... Values>
    Result<void> bind_all(Values const&... values) { return bind_from(1, values...); }
    // The same from ?first on: a statement run once per row keeps the
    // parameters it was given before the loop.
    template<Bindable... Values>
    Result<void> bind_from(int first, Values const&... values)
    {
        Result<void> result;
        int index = first;
        (void)(((result = bind_value(index++, values)), !result.is_error()) && ...);
        return result;
    }

    Result<bool> step();                    // true: a row is ready; false: done
    Result<void> exec();                    // a write: refuses a statement that yields a row
    void reset();

    int column_count() const;
    // The column's name: its alias, else the column's own name or the expression as written.
    std::string_view column_name(int column) const;
    ColumnType column_type(int column) const;
    Result<int64_t> integer(int column) const;                    // refuses NULL and other types
    Result<std::optional<int64_t>> optional_integer(int column) const;
    Result<double> real(int column) const;
    Result<std::string> text(int column) const;                   // copies out; refuses NULL
    // The bytes of a TEXT column as they stand, valid until the next step;
    // refuses NULL and other types. For texts compared, never sent on.
    Result<std::string_view> text_view(int column) const;
    Result<std::optional<std::string>> optional_text(int column) const;
    Result<std::vector<uint8_t>> blob(int column) const;          // copies out; NULL gives empty
    Result<bool> boolean(int column) const;                       // an integer column, 0 or other

    sqlite3* connection() const { return m_conn; }
    sqlite3_stmt* handle() const { return m_stmt.get(); }

private:
    template<Bindable T>
    Result<void> bind_value(int index, T const& value);

    struct Finalize { void operator()(sqlite3_stmt* s) const; };
    Statement(sqlite3* conn, sqlite3_stmt* stmt);
    AppError column_type_error(int column) const;

    bool has_column(int column) const { return column >= 0 && column < m_columns; }

    sqlite3* m_conn = nullptr;
    std::unique_ptr<sqlite3_stmt, Finalize> m_stmt;
    int m_columns = 0;  // fixed once prepared; read once, not before every column
};

template<Bindable T>
Result<void> Statement::bind_value(int index, T const& value)
{
    if constexpr (std::is_convertible_v<T const&, std::string_view>)
        return bind(index, std::string_view(value));
    else if constexpr (bind_detail::is_whole_in_int64<T>)
        return bind(index, static_cast<int64_t>(value));
    else
        return value ? bind_value(index, *value) : bind_null(index);
}

// The columns of a statement's current row with the checks of integer()
// and text() (the column's type; UTF-8 for a text) but no Result per
// column, for the lists that read tens of thousands of rows: the first
// failure is kept, later reads give 0 or "", and each row ends in
// TRY(reader.end_row()). Texts are views in place, valid until the next step.
class RowReader {
public:
    explicit RowReader(Statement const& statement) : m_statement(statement) {}

    int64_t integer(int column);
    std::string_view text(int column);
    // The bytes as they stand, as text_view() gives them: for texts
    // compared, never sent on.
    std::string_view text_bytes(int column);

    // The row's first failure, as the Statement's own getter of that name
    // gives it, if any; the next row starts with none.
    [[nodiscard]] Result<void> end_row()
    {
        if (!m_error) [[likely]]
            return {};
        return take_row_error();
    }

private:
    Result<void> take_row_error();  // out of line: the lists call end_row() once a row

    Statement const& m_statement;
    std::optional<AppError> m_error;
};

// A single-row query's one integer; no row is "Query returned no rows".
Result<int64_t> query_integer(sqlite3* conn, std::string_view sql);
Result<std::string> query_text(sqlite3* conn, std::string_view sql);
inline Result<int64_t> query_integer(Connection const& conn, std::string_view sql) { return query_integer(conn.get(), sql); }
inline Result<std::string> query_text(Connection const& conn, std::string_view sql) { return query_text(conn.get(), sql); }

// The newest applied migration, 0 for a file without any.
Result<int64_t> query_schema_version(sqlite3* conn);

// Whether the file holds a table of that name.
Result<bool> table_exists(sqlite3* conn, std::string_view name);

// BEGIN IMMEDIATE on construction; leaving scope without commit() rolls back.
class [[nodiscard]] WriteTransaction {
public:
    static Result<WriteTransaction> begin_immediate(sqlite3* conn);
    WriteTransaction(WriteTransaction&& other) noexcept : m_conn(std::exchange(other.m_conn, nullptr)) {}
    WriteTransaction& operator=(WriteTransaction&&) = delete;
    ~WriteTransaction() { roll_back_if_open(); }

    // On failure: rolls back if still open, then returns the COMMIT error.
    Result<void> commit();

private:
    explicit WriteTransaction(sqlite3* conn) : m_conn(conn) {}
    void roll_back_if_open();  // a failing ROLLBACK is ignored: the error already returned matters more
    sqlite3* m_conn;
};
