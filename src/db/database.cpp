#include "db/database.h"

#include "db/connection.h"
#include "db/health.h"
#include "db/migrations.h"

#include <system_error>

namespace {

Result<void> create_folder(std::filesystem::path const& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return app_error_from_io(error);
    return {};
}

}

Result<Database> init_database(std::filesystem::path const& data_dir)
{
    Database db;
    db.product_images_dir = data_dir / "images" / "products";
    db.backups_dir = data_dir / "backups";
    TRY(create_folder(db.product_images_dir));
    TRY(create_folder(db.backups_dir));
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
