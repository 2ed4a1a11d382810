/*
 * Checks what a start does with the data folder, how the schema version is read, and the flag that
 * is set while an update is prepared. init_database makes the folders and the file and returns a
 * Database with their paths, which the later calls take; calling it again on the same folder plays
 * the next start. The flag lives in memory, so its test opens no file.
 */
#include "db/database.h"

#include "db/connection.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(InitDatabase, FirstStartCreatesFoldersAndFileAtVersionNine)
{
    TempDataFolder folder;
    std::filesystem::path data = folder.path() / "com.orvan.velm";  // missing parents are made too
    Database db = must(init_database(data));
    EXPECT_EQ(db.database_path, data / "velm.sqlite3");
    EXPECT_EQ(db.product_images_dir, data / "images" / "products");
    EXPECT_EQ(db.backups_dir, data / "backups");
    EXPECT_TRUE(std::filesystem::is_directory(db.product_images_dir));
    EXPECT_TRUE(std::filesystem::is_directory(db.backups_dir));
    EXPECT_EQ(must(schema_version(db)), 9);
    EXPECT_EQ(query_text(db.database_path, "PRAGMA journal_mode"), "wal");
    // A new file is not empty: the first start puts 12 products in it.
    EXPECT_EQ(count_rows(db, "products"), 12);
    EXPECT_FALSE(db.update_preparing->load());
}

TEST(InitDatabase, SecondStartChangesNothing)
{
    TempDataFolder folder;
    Database first = must(init_database(folder.path()));
    // Whole rows are compared, so a version recorded again with other values would show as well as
    // one added.
    auto rows_before = dump_rows(first.database_path, "SELECT * FROM schema_migrations");
    int64_t products_before = count_rows(first, "products");
    Database second = must(init_database(folder.path()));
    EXPECT_EQ(dump_rows(second.database_path, "SELECT * FROM schema_migrations"), rows_before);
    EXPECT_EQ(count_rows(second, "products"), products_before);
    // Each starting product has one inventory movement, so the product count serves for both
    // tables; a repeated seeding would raise this one.
    EXPECT_EQ(count_rows(second, "inventory_movements"), products_before);
}

TEST(InitDatabase, FileWhereTheImageFolderBelongsStopsBeforeTheDatabase)
{
    TempDataFolder folder;
    // The temporary stream closes at the end of this line, so the file is on disk before the start
    // tries to make a folder of the same name.
    std::ofstream(folder.path() / "images") << "not a folder";
    auto result = init_database(folder.path());
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().kind, ErrorKind::Internal);
    EXPECT_TRUE(result.error().message.ends_with(")")) << result.error().message;
    // The system's error number must be in the message, in brackets at its end.
    EXPECT_NE(result.error().message.find(" (os error "), std::string::npos) << result.error().message;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "velm.sqlite3"));
    // With the image folder refused, neither the backup folder nor the database may be made: the
    // start stops at the first failure and leaves nothing half built.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "backups"));
}

TEST(InitDatabase, NewerFileStopsWithTheRefusal)
{
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    // A version one above the nine this program knows looks like a file written by a later
    // release.
    exec_sql(db, "INSERT INTO schema_migrations(version) VALUES (10)");
    auto result = init_database(folder.path());
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), conflict("Dữ liệu được tạo bởi phiên bản mới hơn (schema 10). "
                                       "Hãy cài đúng phiên bản VELM Compact trước khi tiếp tục."));
}

TEST(SchemaVersion, EmptyVersionTableGivesZeroAndMissingTableFails)
{
    TempDataFolder folder;
    // Built by hand, since init_database would create the version table that this test needs to be
    // missing.
    Database db{folder.path() / "bare.sqlite3", folder.path(), folder.path()};
    auto missing = schema_version(db);
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().kind, ErrorKind::Internal);
    exec_sql(db, "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY)");
    // An empty table is a valid answer, version 0, while a missing one is an error; the two must
    // not be mixed up.
    EXPECT_EQ(must(schema_version(db)), 0);
}

TEST(UpdatePreparation, SecondPreparationIsAConflictAndTheFlagStaysSet)
{
    // The paths stay empty, as these calls work on the flag alone.
    Database db;
    Database copy = db;  // every copy of the state shares the one flag
    must(begin_update_preparation(db));
    EXPECT_TRUE(copy.update_preparing->load());
    auto second = begin_update_preparation(copy);
    ASSERT_TRUE(second.is_error());
    EXPECT_EQ(second.error(), conflict("Một lần cập nhật khác đang được chuẩn bị."));
    // The refused attempt must not clear the flag, which still belongs to the first preparation.
    EXPECT_TRUE(db.update_preparing->load());
    auto guarded = check_update_guard(db);
    ASSERT_TRUE(guarded.is_error());
    EXPECT_EQ(guarded.error(), conflict("Ứng dụng đang chuẩn bị cập nhật. Vui lòng chờ trong giây lát."));
}

}
