#include "today/backup_files.h"

#include "contract/record_rows.h"
#include "db/migrations.h"
#include "db/schema.h"
#include "db/schema_objects.h"
#include "lib/message_template.h"
#include "lib/files.h"
#include "lib/test_seam.h"
#include "lib/text.h"
#include "lib/uuid.h"
#include "today/restore_leftovers.h"
#include "today/today_selects.h"

#include <iostream>
#include <system_error>

namespace {

// The path as UTF-8 text; bytes that are not UTF-8 become U+FFFD.
std::string path_text(std::filesystem::path const& path) { return to_valid_utf8(path.native()); }

std::string short_identifier()
{
    return new_uuid_v4().substr(0, 8);
}

Result<std::string> backup_stamp(std::filesystem::path const& database_path)
{
    Connection conn = TRY(open_connection(database_path));
    return query_text(conn.get(), "SELECT strftime('%Y%m%d-%H%M%S', 'now', 'localtime')");
}

// The target is the path's own bytes, which need not be UTF-8: SQLite hands
// them to open(2) unchanged.
Result<void> vacuum_into(std::filesystem::path const& database_path, std::filesystem::path const& target)
{
    Connection conn = TRY(open_connection(database_path));
    Statement statement = TRY(Statement::prepare(conn.get(), "VACUUM INTO ?1"));
    TRY(statement.bind(1, std::string_view(target.native())));
    TRY(statement.exec());
    return {};
}

// The verified copy takes its own name only once its bytes are on the disk,
// and the new name is made durable with its folder.
Result<void> publish(std::filesystem::path const& temporary, std::filesystem::path const& file)
{
    TRY(sync_file(temporary));
    TRY(rename_file(temporary, file));
    return sync_folder(file.parent_path());
}

// Opens, runs "BEGIN IMMEDIATE", hands the connection to work, commits; any
// failure rolls back an open transaction and becomes Internal.
template<typename Work>
auto in_write_transaction(std::filesystem::path const& database_path, Work work) -> decltype(work(std::declval<Connection&>()))
{
    Connection conn = TRY(open_connection(database_path));  // declared first, so it closes last
    auto run = [&]() -> decltype(work(conn)) {
        WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
        auto outcome = work(conn);
        if (outcome.is_error())
            return outcome;
        TRY(tx.commit());
        return outcome;
    };
    auto outcome = run();
    if (outcome.is_error())
        return internal(outcome.error().message);
    return outcome;
}

}

std::string backup_file_prefix(BackupOperation operation, std::optional<BackupVersions> const& versions)
{
    if (operation == BackupOperation::SafetyBackup)
        return std::string(safety_backup_name_prefix);
    if (operation == BackupOperation::BeforeUpdate && versions)
        return std::string(update_backup_name_prefix) + versions->source + std::string(update_versions_separator) + versions->target;
    return std::string(backup_name_prefix);
}

Result<BackupRecord> query_backup_by_id(Connection const& conn, int64_t id)
{
    auto row = TRY(record_by_id<BackupRecord>(conn.get(), today_selects::backup_by_id, id));
    if (!row)
        return internal("Query returned no rows");
    return *row;
}

Result<std::vector<BackupRecord>> list_backups(Connection const& conn, int64_t limit)
{
    auto collect = [&]() -> Result<std::vector<BackupRecord>> {
        Statement statement = TRY(Statement::prepare(conn.get(), today_selects::newest_backups));
        TRY(statement.bind(1, limit));
        return query_rows(statement, record_from_row<BackupRecord>);
    };
    auto rows = collect();
    if (rows.is_error())
        return internal(rows.error().message);
    return rows;
}

namespace {

enum class Structure { Checked, Skipped };

// The copy's schema must be exactly what the migrations build for its
// version: nothing of it runs, or is kept, that the program did not make.
// A copy newer than this program is refused by the restore's migration,
// which runs none of it either.
Result<void> check_schema_objects(sqlite3* raw)
{
    auto version = query_schema_version(raw);
    auto found = read_schema_objects(raw);
    if (version.is_error() || found.is_error())
        return validation(backup_messages::backup_format_unreadable);
    if (version.value() > current_schema_version)
        return {};
    std::vector<SchemaObject> const built = TRY(schema_built_by_migrations(version.value()));
    if (auto odd = first_foreign_object(built, found.value()))
        return validation(fill_template(backup_messages::backup_schema_foreign_template, {schema_object_label(*odd)}));
    return {};
}

Result<void> verify(std::filesystem::path const& path, Structure structure)
{
    // Read-only and without the PRAGMAs of a working connection: the file
    // is only looked at, never created.
    auto opened = open_read_only_connection(path);
    if (opened.is_error())
        return validation(backup_messages::backup_unreadable);
    Connection conn = opened.release_value();
    sqlite3* raw = conn.get();

    if (structure == Structure::Checked) {
        auto check = Statement::prepare(raw, "PRAGMA quick_check");
        if (check.is_error())
            return validation(backup_messages::backup_check_failed);
        Statement statement = check.release_value();
        auto has_row = statement.step();
        if (has_row.is_error() || !has_row.value() || statement.column_type(0) != ColumnType::Text)
            return validation(backup_messages::backup_check_failed);
        auto answer = statement.text(0);
        if (answer.is_error())
            return validation(backup_messages::backup_check_failed);
        if (answer.value() != "ok")
            return validation(backup_messages::backup_corrupt);
    }

    for (char const* table : {"products", "sales_orders", "expenses", "schema_migrations"}) {
        auto exists = table_exists(raw, table);
        if (exists.is_error())
            return validation(backup_messages::backup_format_unreadable);
        if (!exists.value())
            return validation(backup_messages::backup_not_ours);
    }
    return check_schema_objects(raw);
}

}

Result<void> verify_backup_file(std::filesystem::path const& path) { return verify(path, Structure::Checked); }

Result<void> verify_backup_format(std::filesystem::path const& path) { return verify(path, Structure::Skipped); }

Result<int64_t> insert_backup_row(Connection const& conn, std::string_view file_name, std::string_view location,
                                  std::string_view status, BackupOperation operation, std::string_view error_message)
{
    Statement insert = TRY(Statement::prepare(conn.get(),
        "INSERT INTO backup_history(file_name, location, status, operation, error_message) VALUES (?1, ?2, ?3, ?4, ?5)"));
    TRY(insert.bind_all(file_name, location, status, backup_operation_word(operation), error_message));
    TRY(insert.exec());
    return conn.last_insert_rowid();
}

Result<BackupRecord> record_backup_success(std::filesystem::path const& database_path, std::string_view file_name,
                                           std::string_view location, BackupOperation operation)
{
    return in_write_transaction(database_path, [&](Connection& conn) -> Result<BackupRecord> {
        int64_t id = TRY(insert_backup_row(conn, file_name, location, "success", operation, ""));
        return query_backup_by_id(conn, id);
    });
}

Result<void> record_backup_failure(std::filesystem::path const& database_path, std::string_view file_name,
                                   std::string_view location, BackupOperation operation, std::string_view error_message)
{
    return in_write_transaction(database_path, [&](Connection& conn) -> Result<void> {
        TRY(insert_backup_row(conn, file_name, location, "failed", operation, error_message));
        return {};
    });
}

Result<BackupRecord> create_backup(Database const& db, BackupOperation operation, std::optional<BackupVersions> const& versions)
{
    std::string stamp = TRY(backup_stamp(db.database_path));
    std::string file_name = backup_file_prefix(operation, versions) + "-" + stamp + "-" + short_identifier() + ".sqlite3";
    std::filesystem::path const file = db.backups_dir / file_name;
    std::string location = path_text(file);  // shown to the user, never used to open the file
    // A copy stopped halfway must never look like a backup: it is written
    // under a temporary name, verified and synced before it takes its own.
    std::filesystem::path const temporary = backup_temporary_path(file);

    Result<void> written = vacuum_into(db.database_path, temporary);
    test_seam("backup.written");
    if (!written.is_error()) {
        if (auto verified = verify_backup_file(temporary); verified.is_error()) {
            remove_quietly(temporary);
            return verified.release_error();
        }
        written = publish(temporary, file);
    }
    if (!written.is_error()) {
        test_seam("backup.published");  // named and verified, no row yet
        if (operation != BackupOperation::BeforeUpdate && db.update_preparing->load())
            return conflict(db_messages::update_in_progress);  // the verified copy stays
        return record_backup_success(db.database_path, file_name, location, operation);
    }

    remove_quietly(temporary);
    if (operation == BackupOperation::BeforeUpdate || !db.update_preparing->load())
        (void)record_backup_failure(db.database_path, file_name, location, operation, backup_messages::backup_write_failed);
    std::cerr << "Backup failed: " << debug_form(written.error()) << "\n";
    return validation(backup_messages::backup_write_failed);
}
