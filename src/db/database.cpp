#include "db/database.h"

#include "db/connection.h"
#include "db/health.h"
#include "db/migrations.h"
#include "lib/files.h"

Result<Database> init_database(std::filesystem::path const& data_dir)
{
    Database db;
    db.product_images_dir = data_dir / "images" / "products";
    db.backups_dir = data_dir / "backups";
    // Synced into their parents as they are made: on a first start a power
    // cut would otherwise take the whole data folder with the first sales,
    // and the next start would seed a new shop.
    TRY(create_folders_synced(db.product_images_dir));
    TRY(create_folders_synced(db.backups_dir));
    db.database_path = database_file_path(data_dir);
    TRY(migrate_database(db.database_path));
    TRY(check_database_health(db));
    return db;
}

std::filesystem::path database_file_path(std::filesystem::path const& data_dir) { return data_dir / "velm.sqlite3"; }

Result<int64_t> schema_version(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    return query_schema_version(conn.get());
}

Result<void> begin_update_preparation(Database const& db)
{
    if (db.update_preparing->exchange(true))
        return conflict(db_messages::update_already_preparing);
    return {};
}
