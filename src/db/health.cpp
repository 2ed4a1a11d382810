#include "db/health.h"

#include "db/connection.h"
#include "db/schema.h"
#include "lib/message_template.h"
#include "lib/text.h"

#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <string_view>

namespace {

constexpr std::string_view required_tables[] = {
    "products", "sales_orders", "sale_drafts", "app_settings", "backup_history", "software_update_history",
};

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
    int64_t version = TRY(query_schema_version(conn));
    if (version != current_schema_version)
        return conflict(fill_template(db_messages::health_version_template, {std::to_string(version)}));
    return {};
}

Result<void> check_required_tables(sqlite3* conn)
{
    for (std::string_view table : required_tables) {
        if (!TRY(table_exists(conn, table)))
            return validation(fill_template(db_messages::health_missing_table_template, {table}));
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

// The page scan and the reference check read the whole file, which on a
// large shop is most of the start-up: their connections map the file
// instead of copying every page through a small cache, and the scan runs on
// its own connection beside the other checks. The first failing check in
// the order integrity, version, tables, references, first reads decides.
constexpr std::string_view whole_file_reads = "PRAGMA mmap_size = 2147418112; PRAGMA cache_size = -65536;";

Result<void> check_pages(std::filesystem::path const& path)
{
    Connection conn = TRY(open_connection(path));
    TRY(exec_script(conn.get(), whole_file_reads));
    return check_integrity(conn.get());
}

Result<void> check_the_rest(sqlite3* conn)
{
    TRY(exec_script(conn, whole_file_reads));
    TRY(check_version(conn));
    TRY(check_required_tables(conn));
    TRY(check_references(conn));
    TRY(check_first_reads(conn));
    return {};
}

}

Result<void> check_database_health(Database const& db)
{
    auto conn = open_connection(db.database_path);
    std::optional<Result<void>> pages;
    std::thread scan;
    try {
        scan = std::thread([&] { pages = check_pages(db.database_path); });
    } catch (std::system_error const&) {
        pages = check_pages(db.database_path);  // no thread to spare: one after the other
    }
    Result<void> rest = conn.is_error() ? Result<void>(conn.error()) : check_the_rest(conn.value().get());
    if (scan.joinable())
        scan.join();
    if (pages->is_error())
        return pages->release_error();
    return rest;
}
