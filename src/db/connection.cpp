#include "db/connection.h"

#include "lib/test_seam.h"
#include "lib/text.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string.h>
#include <string>
#include <sys/statvfs.h>

namespace {

constexpr int busy_timeout_ms = 5000;

bool is_out_of_space(int error_number) { return error_number == ENOSPC || error_number == EDQUOT; }

// SQLite reports a full disk as SQLITE_FULL, or as an I/O error whose system
// error says so (a side file that cannot be created or grown).
AppError name_a_full_disk(sqlite3* conn, int code, AppError error)
{
    int primary = code & 0xff;
    // A write refused on a connection that open_connection made read-only,
    // which it does only on a full disk.
    bool const held_for_space = primary == SQLITE_READONLY && conn && sqlite3_db_readonly(conn, "main") == 1;
    if (primary == SQLITE_FULL || held_for_space || (primary == SQLITE_IOERR && conn && is_out_of_space(sqlite3_system_errno(conn))))
        error.message += disk_full_note;
    return error;
}

AppError sqlite_error_text(sqlite3* conn, int code)
{
    // The connection's message belongs to this failure only when its current
    // code is this one (extended codes are on; a caller may pass the primary).
    if (conn) {
        int current = sqlite3_extended_errcode(conn);
        if (current == code || (current & 0xff) == code) {
            char const* message = sqlite3_errmsg(conn);
            if (message && *message)
                return internal(message);
        }
        return internal(sqlite3_errstr(code));
    }
    return internal("Error code " + std::to_string(code) + ": " + sqlite3_errstr(code));
}

// A statement SQLite refused to compile. When SQLite named where the fault
// is (offset >= 0, in bytes from the statement's start), the statement and
// the offset follow SQLite's message, so the line shows what failed where.
AppError compile_error(sqlite3* conn, int code, std::string_view statement, int offset)
{
    AppError error = app_error_from_sqlite(conn, code);
    if (offset >= 0)
        error.message += " in " + std::string(statement) + " at offset " + std::to_string(offset);
    return error;
}

// The first statement of a script: from its first non-blank byte to the end
// of the semicolon that completes it (sqlite3_complete knows quotes,
// comments and trigger bodies), or to the script's end when none does.
std::string_view first_statement(std::string_view script)
{
    size_t const start = std::min(script.find_first_not_of(" \t\n\f\r\v"), script.size());
    std::string_view statement = script.substr(start);
    for (size_t semicolon = statement.find(';'); semicolon != std::string_view::npos; semicolon = statement.find(';', semicolon + 1))
        if (sqlite3_complete(std::string(statement.substr(0, semicolon + 1)).c_str()))
            return statement.substr(0, semicolon + 1);
    return statement;
}

// In place of SQLite's automatic checkpoint. A connection that finds no
// other one on the file rebuilds the log's index from the log itself and
// cannot know what was copied into the file before: SQLite's checkpoint
// (PASSIVE, from 1000 frames on) then copies the whole log again at every
// commit and the log is never started over, so it grows without end. Each
// command's connection is such a connection. A TRUNCATE checkpoint empties
// the log for good. Another program reading just then is not waited for
// (the reply would wait with it): the next commit tries again.
constexpr int checkpoint_frames = 1000;

int checkpoint_a_long_log(void*, sqlite3* conn, char const* database, int frames)
{
    if (frames >= checkpoint_frames) {
        sqlite3_busy_timeout(conn, 0);
        (void)sqlite3_wal_checkpoint_v2(conn, database, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_busy_timeout(conn, busy_timeout_ms);
    }
    return SQLITE_OK;  // the commit took place whatever the checkpoint did
}

// Below this much free space a connection is opened read-only, its "-shm"
// left as it is (readonly_shm): SQLite then reads the log into memory
// instead. A read-write connection that is the first on the file in its
// process cuts the "-shm" to 3 bytes and grows it again; on a full disk that
// fails, or worse: ext4 lets the growing writes through and the mapped pages
// then raise SIGBUS when touched, which ends the whole program.
constexpr uint64_t nearly_full_bytes = 1 << 20;

bool disk_nearly_full(std::filesystem::path const& database)
{
    struct statvfs space {};
    std::filesystem::path const folder = database.has_parent_path() ? database.parent_path() : std::filesystem::path(".");
    if (::statvfs(folder.c_str(), &space) != 0)
        return false;  // not known: the normal open says what is wrong
    return uint64_t(space.f_bavail) * space.f_frsize < nearly_full_bytes;
}

// A path as an SQLite URI's path: '%', '?' and '#' would end or change it.
std::string uri_path(std::string const& path)
{
    std::string out;
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}

AppError app_error_from_sqlite(sqlite3* conn, int code) { return name_a_full_disk(conn, code, sqlite_error_text(conn, code)); }

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        if (m_handle)
            sqlite3_close_v2(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

Connection::~Connection()
{
    if (m_handle)
        sqlite3_close_v2(m_handle);  // a failing close is ignored: the call's outcome is already decided
}

bool Connection::read_only() const { return m_handle && sqlite3_db_readonly(m_handle, "main") == 1; }
bool Connection::in_transaction() const { return m_handle && sqlite3_get_autocommit(m_handle) == 0; }
int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(m_handle); }
int64_t Connection::changes() const { return sqlite3_changes64(m_handle); }

Result<Connection> open_connection(std::filesystem::path const& path)
{
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    std::string name = path.native();
    bool const held_for_space = path != ":memory:" && disk_nearly_full(path);
    if (held_for_space) {
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        name = "file:" + uri_path(name) + "?readonly_shm=1";
    }
    auto failed = [&](AppError error) {
        if (held_for_space && !is_disk_full(error))
            error.message += disk_full_note;
        return error;
    };
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Connection conn(raw);  // owns the handle even when opening failed
    if (rc != SQLITE_OK) {
        if (!raw)
            return failed(app_error_from_sqlite(nullptr, rc));
        sqlite3_extended_result_codes(raw, 1);
        return failed(app_error_from_sqlite(raw, sqlite3_extended_errcode(raw)));
    }
    sqlite3_extended_result_codes(raw, 1);
    rc = sqlite3_busy_timeout(raw, busy_timeout_ms);
    if (rc != SQLITE_OK)
        return app_error_from_sqlite(raw, rc);
    // The "-wal" and "-shm" stay once made. SQLite's last close would
    // otherwise checkpoint (a sync of the log and of the file) at every
    // command and remove them, and the next connection make them again: on
    // a full disk the "-shm" cannot be made and grown, so every read failed,
    // and the read-only connection of a full disk needs both to be there.
    // A commit is on the disk in the log by itself (FULL, below); the log is
    // copied into the file once it is long (checkpoint_a_long_log), and by
    // the restore before it moves a file (backup_restore.cpp).
    int persist = 1;
    rc = sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    if (rc != SQLITE_OK && rc != SQLITE_NOTFOUND)  // NOTFOUND: a database in memory
        return app_error_from_sqlite(raw, rc);
    rc = sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (rc != SQLITE_OK)
        return app_error_from_sqlite(raw, rc);
    // FULL: each commit syncs the WAL before COMMIT returns. With NORMAL a
    // commit reaches the disk only at the next checkpoint: the reply would
    // go out with the sale in the page cache only, and a power cut would
    // lose it.
    if (auto set = exec_script(raw,
            "PRAGMA foreign_keys = ON;"
            "PRAGMA journal_mode = WAL;"
            "PRAGMA synchronous = FULL;"
            "PRAGMA trusted_schema = OFF;");
        set.is_error())
        return failed(set.release_error());
    sqlite3_wal_hook(raw, checkpoint_a_long_log, nullptr);
    return conn;
}

Result<void> empty_log(std::filesystem::path const& path)
{
    Connection conn = TRY(open_connection(path));
    sqlite3_busy_timeout(conn.get(), 0);
    int const rc = sqlite3_wal_checkpoint_v2(conn.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return app_error_from_sqlite(conn.get(), rc);
    return {};
}

Result<Connection> open_read_only_connection(std::filesystem::path const& path)
{
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection conn(raw);  // closes on every path, a failed open included
    if (rc != SQLITE_OK)
        return raw ? app_error_from_sqlite(raw, sqlite3_extended_errcode(raw)) : app_error_from_sqlite(nullptr, rc);
    sqlite3_extended_result_codes(raw, 1);
    rc = sqlite3_busy_timeout(raw, busy_timeout_ms);
    if (rc != SQLITE_OK)
        return app_error_from_sqlite(raw, rc);
    return conn;
}

Result<void> exec_script(sqlite3* conn, std::string_view sql)
{
    char const* next = sql.data();
    char const* end = sql.data() + sql.size();
    while (next < end) {
        sqlite3_stmt* stmt = nullptr;
        char const* tail = nullptr;
        int rc = sqlite3_prepare_v2(conn, next, static_cast<int>(end - next), &stmt, &tail);
        if (rc != SQLITE_OK) {
            // SQLite counts the offset from `next`; the message names the one
            // statement that failed, so the offset is moved to its start.
            int const offset = sqlite3_error_offset(conn);
            std::string_view const rest(next, static_cast<size_t>(end - next));
            std::string_view const statement = first_statement(rest);
            int const skipped = static_cast<int>(statement.data() - next);
            return compile_error(conn, rc, statement, offset < 0 ? offset : offset - skipped);
        }
        next = tail;
        if (!stmt)
            continue;  // white space or a comment
        do {
            rc = sqlite3_step(stmt);
        } while (rc == SQLITE_ROW);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return app_error_from_sqlite(conn, rc);
    }
    return {};
}

void Statement::Finalize::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

Statement::Statement(sqlite3* conn, sqlite3_stmt* stmt) : m_conn(conn), m_stmt(stmt), m_columns(stmt ? sqlite3_column_count(stmt) : 0) {}

Result<Statement> Statement::prepare(sqlite3* conn, std::string_view sql)
{
    sqlite3_stmt* stmt = nullptr;
    char const* tail = nullptr;
    int rc = sqlite3_prepare_v2(conn, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        return compile_error(conn, rc, sql, sqlite3_error_offset(conn));
    Statement statement(conn, stmt);
    std::string_view rest(tail, static_cast<size_t>(sql.data() + sql.size() - tail));
    if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos)
        return internal("Multiple statements provided");
    if (!stmt)
        return internal("The statement text holds no statement");
    return statement;
}

namespace {
Result<void> bind_result(sqlite3* conn, int rc)
{
    if (rc != SQLITE_OK)
        return app_error_from_sqlite(conn, rc);
    return {};
}
}

Result<void> Statement::bind(int index, int64_t value)
{
    return bind_result(m_conn, sqlite3_bind_int64(m_stmt.get(), index, value));
}

Result<void> Statement::bind(int index, std::string_view text)
{
    return bind_result(m_conn, sqlite3_bind_text64(m_stmt.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Result<void> Statement::bind(int index, std::optional<int64_t> value)
{
    return value ? bind(index, *value) : bind_null(index);
}

Result<void> Statement::bind(int index, std::optional<std::string> const& value)
{
    return value ? bind(index, std::string_view(*value)) : bind_null(index);
}

Result<void> Statement::bind_blob(int index, std::span<uint8_t const> bytes)
{
    return bind_result(m_conn, sqlite3_bind_blob64(m_stmt.get(), index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

Result<void> Statement::bind_null(int index)
{
    return bind_result(m_conn, sqlite3_bind_null(m_stmt.get(), index));
}

Result<bool> Statement::step()
{
    int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return app_error_from_sqlite(m_conn, rc);
}

Result<void> Statement::exec()
{
    bool row = TRY(step());
    if (row)
        return internal("Execute returned results - did you mean to call query?");
    return {};
}

void Statement::reset() { sqlite3_reset(m_stmt.get()); }

int Statement::column_count() const { return m_columns; }

std::string_view Statement::column_name(int column) const
{
    char const* name = has_column(column) ? sqlite3_column_name(m_stmt.get(), column) : nullptr;
    return name ? name : "";
}

ColumnType Statement::column_type(int column) const
{
    switch (sqlite3_column_type(m_stmt.get(), column)) {
    case SQLITE_INTEGER: return ColumnType::Integer;
    case SQLITE_FLOAT: return ColumnType::Real;
    case SQLITE_TEXT: return ColumnType::Text;
    case SQLITE_BLOB: return ColumnType::Blob;
    default: return ColumnType::Null;
    }
}

AppError Statement::column_type_error(int column) const
{
    if (!has_column(column))
        return internal("Invalid column index: " + std::to_string(column));
    static constexpr char const* names[] = {"Integer", "Real", "Text", "Blob", "Null"};
    return internal(std::string("Invalid column type ") + names[static_cast<int>(column_type(column))] + " at index: "
        + std::to_string(column) + ", name: " + std::string(column_name(column)));
}

Result<int64_t> Statement::integer(int column) const
{
    if (!has_column(column) || column_type(column) != ColumnType::Integer)
        return column_type_error(column);
    return static_cast<int64_t>(sqlite3_column_int64(m_stmt.get(), column));
}

Result<std::optional<int64_t>> Statement::optional_integer(int column) const
{
    if (has_column(column) && column_type(column) == ColumnType::Null)
        return std::optional<int64_t>();
    return std::optional<int64_t>(TRY(integer(column)));
}

Result<double> Statement::real(int column) const
{
    if (!has_column(column))
        return column_type_error(column);
    ColumnType type = column_type(column);
    if (type != ColumnType::Real && type != ColumnType::Integer)
        return column_type_error(column);
    return sqlite3_column_double(m_stmt.get(), column);
}

Result<std::string> Statement::text(int column) const
{
    if (!has_column(column) || column_type(column) != ColumnType::Text)
        return column_type_error(column);
    auto const* data = reinterpret_cast<char const*>(sqlite3_column_text(m_stmt.get(), column));
    int size = sqlite3_column_bytes(m_stmt.get(), column);
    std::string_view text(data ? data : "", static_cast<size_t>(size));
    // SQLite stores whatever bytes it was given; a file edited outside the
    // program may hold text that is not UTF-8, which no reply can carry.
    if (!is_valid_utf8(text))
        return internal("Invalid UTF-8 text at index: " + std::to_string(column) + ", name: " + std::string(column_name(column)));
    return std::string(text);
}

Result<std::string_view> Statement::text_view(int column) const
{
    if (!has_column(column) || column_type(column) != ColumnType::Text)
        return column_type_error(column);
    auto const* data = reinterpret_cast<char const*>(sqlite3_column_text(m_stmt.get(), column));
    int size = sqlite3_column_bytes(m_stmt.get(), column);
    return std::string_view(data ? data : "", static_cast<size_t>(size));
}

Result<std::optional<std::string>> Statement::optional_text(int column) const
{
    if (has_column(column) && column_type(column) == ColumnType::Null)
        return std::optional<std::string>();
    return std::optional<std::string>(TRY(text(column)));
}

Result<std::vector<uint8_t>> Statement::blob(int column) const
{
    if (!has_column(column))
        return column_type_error(column);
    ColumnType type = column_type(column);
    if (type == ColumnType::Null)
        return std::vector<uint8_t>();
    if (type != ColumnType::Blob)
        return column_type_error(column);
    auto const* data = static_cast<uint8_t const*>(sqlite3_column_blob(m_stmt.get(), column));
    int size = sqlite3_column_bytes(m_stmt.get(), column);
    return std::vector<uint8_t>(data, data + size);
}

Result<bool> Statement::boolean(int column) const
{
    return TRY(integer(column)) != 0;
}

// One sqlite3_column_value per column, where integer() and text() ask for
// the type and the value separately; a failure is named by those two.
int64_t RowReader::integer(int column)
{
    if (m_error)
        return 0;
    sqlite3_value* value = sqlite3_column_value(m_statement.handle(), column);
    if (value && sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_value_int64(value);
    auto checked = m_statement.integer(column);
    if (!checked.is_error())
        return checked.release_value();
    m_error = checked.release_error();
    return 0;
}

std::string_view RowReader::text(int column)
{
    if (m_error)
        return {};
    sqlite3_value* value = sqlite3_column_value(m_statement.handle(), column);
    if (value && sqlite3_value_type(value) == SQLITE_TEXT) {
        auto const* data = reinterpret_cast<char const*>(sqlite3_value_text(value));
        std::string_view text(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(value)));
        if (is_valid_utf8(text))
            return text;
    }
    auto checked = m_statement.text(column);  // fails here as it failed above
    m_error = checked.is_error() ? checked.release_error() : internal("The text of column " + std::to_string(column) + " changed while read");
    return {};
}

Result<void> RowReader::take_row_error()
{
    AppError error = std::move(*m_error);
    m_error.reset();
    return error;
}

std::string_view RowReader::text_bytes(int column)
{
    if (m_error)
        return {};
    sqlite3_value* value = sqlite3_column_value(m_statement.handle(), column);
    if (value && sqlite3_value_type(value) == SQLITE_TEXT) {
        auto const* data = reinterpret_cast<char const*>(sqlite3_value_text(value));
        return std::string_view(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(value)));
    }
    auto checked = m_statement.text_view(column);
    if (!checked.is_error())
        return checked.release_value();
    m_error = checked.release_error();
    return {};
}

Result<int64_t> query_integer(sqlite3* conn, std::string_view sql)
{
    Statement statement = TRY(Statement::prepare(conn, sql));
    if (!TRY(statement.step()))
        return internal("Query returned no rows");
    return statement.integer(0);
}

Result<std::string> query_text(sqlite3* conn, std::string_view sql)
{
    Statement statement = TRY(Statement::prepare(conn, sql));
    if (!TRY(statement.step()))
        return internal("Query returned no rows");
    return statement.text(0);
}

Result<int64_t> query_schema_version(sqlite3* conn)
{
    return query_integer(conn, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
}

Result<bool> table_exists(sqlite3* conn, std::string_view name)
{
    Statement statement = TRY(Statement::prepare(conn, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    TRY(statement.bind(1, name));
    if (!TRY(statement.step()))
        return internal("Query returned no rows");
    return TRY(statement.integer(0)) == 1;
}

Result<WriteTransaction> WriteTransaction::begin_immediate(sqlite3* conn)
{
    TRY(exec_script(conn, "BEGIN IMMEDIATE"));
    return WriteTransaction(conn);
}

Result<void> WriteTransaction::commit()
{
    sqlite3* conn = std::exchange(m_conn, nullptr);
    // A second commit, or one on a moved-from guard, has no transaction.
    if (!conn)
        return internal("The transaction is already finished");
    test_seam("transaction.commit");  // every write's last step before COMMIT
    auto result = exec_script(conn, "COMMIT");
    if (sqlite3_get_autocommit(conn) == 0)
        sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

void WriteTransaction::roll_back_if_open()
{
    if (m_conn && sqlite3_get_autocommit(m_conn) == 0)
        sqlite3_exec(m_conn, "ROLLBACK", nullptr, nullptr, nullptr);
    m_conn = nullptr;
}
