/*
 * Runs SQL for tests against a database file, with a new connection for each call, so temporary
 * tables and connection settings do not carry over from one call to the next. The overloads taking
 * a Database pass its path to the file versions. The functions for another tool open the file
 * through SQLite directly instead of open_connection.
 */
#include "support/db_helpers.h"

#include "db/connection.h"
#include "support/temp_folder.h"

#include <sqlite3.h>

#include <stdexcept>

void exec_sql(std::filesystem::path const& file, std::string_view sql)
{
    Connection conn = must(open_connection(file));
    must(exec_script(conn.get(), sql));
}

void exec_sql(Database const& db, std::string_view sql) { exec_sql(db.database_path, sql); }

int64_t query_int(std::filesystem::path const& file, std::string_view sql)
{
    Connection conn = must(open_connection(file));
    return must(query_integer(conn.get(), sql));
}

int64_t query_int(Database const& db, std::string_view sql) { return query_int(db.database_path, sql); }

std::string query_text(std::filesystem::path const& file, std::string_view sql)
{
    Connection conn = must(open_connection(file));
    Statement statement = must(Statement::prepare(conn.get(), sql));
    // Only the first column of the first row is read; further rows are ignored, and no row at all
    // is an error.
    if (!must(statement.step()))
        throw std::runtime_error("query_text: no row");
    return must(statement.text(0));
}

int64_t count_rows(std::filesystem::path const& file, std::string_view table)
{
    // The name is quoted as an identifier, so it may be a reserved word but must not contain a
    // double quote.
    return query_int(file, "SELECT COUNT(*) FROM \"" + std::string(table) + "\"");
}

int64_t count_rows(Database const& db, std::string_view table) { return count_rows(db.database_path, table); }

std::vector<std::string> dump_rows(std::filesystem::path const& file, std::string_view sql)
{
    Connection conn = must(open_connection(file));
    Statement statement = must(Statement::prepare(conn.get(), sql));
    // Types show in the text: 1, '1', NULL and a blob's length differ.
    std::vector<std::string> rows;
    // A row holding 1, the text a and a null becomes 1|'a'|NULL.
    while (must(statement.step())) {
        std::string row;
        for (int i = 0; i < statement.column_count(); ++i) {
            if (i)
                row += "|";
            switch (statement.column_type(i)) {
            case ColumnType::Null: row += "NULL"; break;
            case ColumnType::Integer: row += std::to_string(must(statement.integer(i))); break;
            // to_string writes six decimals, so 1.0 shows as 1.000000 and stays distinct from the
            // integer 1.
            case ColumnType::Real: row += std::to_string(must(statement.real(i))); break;
            case ColumnType::Text: row += "'" + must(statement.text(i)) + "'"; break;
            case ColumnType::Blob: row += "blob:" + std::to_string(must(statement.blob(i)).size()); break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

void exec_sql_unchecked(std::filesystem::path const& file, std::string_view sql)
{
    Connection conn = must(open_connection(file));
    // This setting belongs to the connection and has no effect inside a transaction, so it runs
    // first and on its own; other connections keep their checks.
    must(exec_script(conn.get(), "PRAGMA foreign_keys = OFF"));
    must(exec_script(conn.get(), sql));
}

namespace {
Connection open_as_another_tool(std::filesystem::path const& file)
{
    sqlite3* raw = nullptr;
    // Without the create flag, a missing file is an error rather than a new empty database.
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Wrapped before the result is checked, because SQLite can hand back a handle even when
    // opening fails, and it still has to be closed.
    Connection conn(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("open_as_another_tool: cannot open " + file.string());
    return conn;
}
}

void exec_sql_as_another_tool(std::filesystem::path const& file, std::string_view sql)
{
    // The temporary connection lives until the end of the whole statement, so its handle stays
    // valid during the script.
    must(exec_script(open_as_another_tool(file).get(), sql));
}

int64_t query_int_as_another_tool(std::filesystem::path const& file, std::string_view sql)
{
    return must(query_integer(open_as_another_tool(file).get(), sql));
}
