// The migration runner. Invariants after it returns:
//   (1) success: the file is at the target version, every step applied once,
//       in order, each with its own schema_migrations row;
//   (2) failure: the file is exactly as it was (one transaction for all steps,
//       the seed included);
//   (3) the seed ran iff migration 1 ran in this call.
#include "db/migrations.h"

#include "db/connection.h"
#include "lib/text.h"
#include "db/schema.h"
#include "db/schema_objects.h"
#include "db/seed.h"
#include "lib/message_template.h"

#include <string>

namespace {

constexpr char const* create_version_table =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    "version INTEGER PRIMARY KEY, "
    "applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))";

enum class Seed { Written, Left };

Result<void> run_migration(sqlite3* conn, int64_t number, Seed seed)
{
    TRY(exec_script(conn, migration_scripts[static_cast<size_t>(number - 1)]));
    TRY(exec_script(conn, "INSERT INTO schema_migrations(version) VALUES (" + std::to_string(number) + ")"));
    if (number == 1 && seed == Seed::Written)
        TRY(seed_demo_data(conn));  // written in migration 1's tables; later steps carry it forward
    return {};
}

// The runner's steps on an open transaction.
Result<void> run_migrations(sqlite3* conn, int64_t last, Seed seed)
{
    TRY(exec_script(conn, create_version_table));
    int64_t stored = TRY(query_schema_version(conn));
    if (stored > current_schema_version)
        return conflict(fill_template(db_messages::schema_newer_template, {std::to_string(stored)}));
    for (int64_t number = stored < 0 ? 1 : stored + 1; number <= last && number <= current_schema_version; ++number)
        TRY(run_migration(conn, number, seed));
    return {};
}

}

Result<void> migrate_database_to(std::filesystem::path const& path, int64_t last)
{
    Connection conn = TRY(open_connection(path));  // declared first, so it closes last
    // On a full disk the connection is read-only: a file already at the
    // version needs nothing written, so the start can still show the data.
    if (conn.read_only()) {
        auto stored = query_schema_version(conn.get());
        if (!stored.is_error() && stored.value() >= last && stored.value() <= current_schema_version)
            return {};
    }
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    TRY(run_migrations(conn.get(), last, Seed::Written));
    return tx.commit();
}

Result<std::vector<SchemaObject>> schema_built_by_migrations(int64_t version)
{
    // The seed writes rows only, so it is left out.
    Connection conn = TRY(open_connection(":memory:"));
    TRY(run_migrations(conn.get(), version, Seed::Left));
    return read_schema_objects(conn.get());
}

Result<void> migrate_database(std::filesystem::path const& path)
{
    return migrate_database_to(path, current_schema_version);
}
