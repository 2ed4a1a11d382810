// The one process-wide database state. It holds paths and the shared
// update-preparation flag, never a connection: every command opens its own.
#pragma once

#include "db/db_messages.h"
#include "lib/error.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

struct Database {
    std::filesystem::path database_path;       // <data>/velm.sqlite3
    std::filesystem::path product_images_dir;  // <data>/images/products
    std::filesystem::path backups_dir;         // <data>/backups
    // In memory only, false at start; shared by every copy of the state.
    std::shared_ptr<std::atomic<bool>> update_preparing = std::make_shared<std::atomic<bool>>(false);
};

// <data>/velm.sqlite3
std::filesystem::path database_file_path(std::filesystem::path const& data_dir);

// Creates the folders, migrates the file to the current schema and checks it.
Result<Database> init_database(std::filesystem::path const& data_dir);

Result<int64_t> schema_version(Database const& db);

// Atomic swap false -> true; a second preparation is a Conflict.
Result<void> begin_update_preparation(Database const& db);

// Every data-changing command calls this after validating its input and
// before opening its connection.
inline Result<void> check_update_guard(Database const& db)
{
    if (db.update_preparing->load())
        return conflict(db_messages::update_in_progress);
    return {};
}
