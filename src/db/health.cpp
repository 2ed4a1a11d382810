#include "db/health.h"

#include "db/connection.h"
#include "db/schema.h"

#include <string>
#include <string_view>

namespace {

constexpr std::string_view required_tables[] = {
    "products", "sales_orders", "sale_drafts", "app_settings", "backup_history", "software_update_history",
};

std::string fill(std::string_view pattern, std::string_view value)
{
    std::string text(pattern);
    text.replace(text.find("{}"), 2, value);
    return text;
}

Result<void> check_integrity(sqlite3* conn)
{
    Statement check = TRY(Statement::prepare(conn, "PRAGMA quick_check"));
    if (!TRY(check.step()))
        return internal("Query returned no rows");
    if (TRY(check.text(0)) != "ok")
        return validation(db_messages::health_quick_check_failed);
    return {};
}

Result<void> check_version(sqlite3* conn)
{
    int64_t version = TRY(query_integer(conn, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"));
    if (version != current_schema_version)
        return conflict(fill(db_messages::health_version_template, std::to_string(version)));
    return {};
}

Result<void> check_required_tables(sqlite3* conn)
{
    for (std::string_view table : required_tables) {
        if (!TRY(table_exists(conn, table)))
            return validation(fill(db_messages::health_missing_table_template, table));
    }
    return {};
}

Result<void> check_references(sqlite3* conn)
{
    Statement check = TRY(Statement::prepare(conn, "PRAGMA foreign_key_check"));
    if (TRY(check.step()))
        return validation(db_messages::health_broken_reference);
    return {};
}

Result<void> check_first_reads(sqlite3* conn)
{
    TRY(query_integer(conn, "SELECT COUNT(*) FROM products"));
    TRY(query_integer(conn, "SELECT COUNT(*) FROM sale_drafts"));
    Statement store = TRY(Statement::prepare(conn, "SELECT store_name FROM app_settings WHERE id = 1"));
    if (!TRY(store.step()))
        return internal("Query returned no rows");
    TRY(store.text(0));
    return {};
}

}

Result<void> check_database_health(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    TRY(check_integrity(conn.get()));
    TRY(check_version(conn.get()));
    TRY(check_required_tables(conn.get()));
    TRY(check_references(conn.get()));
    TRY(check_first_reads(conn.get()));
    return {};
}
