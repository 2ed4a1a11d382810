/*
 * Checks start-up in two ways: by calling setup_core inside the test process and reading the
 * outcome it returns, and by running the driver as a child process and reading its exit code, its
 * output and the files it leaves. The error texts that setup_core returns are the same ones the
 * driver wraps into its one line before it exits with 101. Tests that need data work in a
 * temporary folder of their own, so state passes only between the starts of one test. Several of
 * them damage or add to that data first and then start again.
 */
#include "app/startup.h"

#include "support/db_helpers.h"
#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Holds the whole of stderr, so the closing newline counts. The schema 10 is the version that the
// failure case below inserts, one above the 9 of a fresh file.
constexpr char const* newer_schema_line =
    "Failed to setup app: error encountered during setup hook: Không thể khởi tạo cơ sở dữ liệu: "
    "Conflict(\"Dữ liệu được tạo bởi phiên bản mới hơn (schema 10). "
    "Hãy cài đúng phiên bản VELM Compact trước khi tiếp tục.\")\n";

TEST(SetupCore, BuildsTheDatabaseInTheDataFolder)
{
    TempDataFolder folder;
    SetupOutcome setup = setup_core(AppHandle{folder.path(), "0.1.5"});
    ASSERT_FALSE(setup.is_error()) << setup.error().text;
    EXPECT_EQ(setup.value().database_path, folder.path() / "velm.sqlite3");
    // A new migration moves this number, and the other 9 and the 10 in this file have to move with
    // it.
    EXPECT_EQ(must(schema_version(setup.value())), 9);
}

TEST(SetupCore, FailureTexts)
{
    TempDataFolder folder;
    SetupOutcome no_folder = setup_core(AppHandle{std::nullopt, "0.1.5"});
    ASSERT_TRUE(no_folder.is_error());
    EXPECT_EQ(no_folder.error().text, "unknown path");

    // The database is built first, so setup_core meets a complete file whose only damage is the
    // emptied settings table.
    must(init_database(folder.path()));
    exec_sql(folder.path() / "velm.sqlite3", "DELETE FROM app_settings");
    SetupOutcome damaged = setup_core(AppHandle{folder.path(), "0.1.5"});
    ASSERT_TRUE(damaged.is_error());
    EXPECT_EQ(damaged.error().text, "Không thể khởi tạo cơ sở dữ liệu: Internal(\"Query returned no rows\")");
}

TEST(SetupFailureDeathTest, WritesOneLineAndExitsWith101)
{
    // The call ends its process, so EXPECT_EXIT runs it in a child and matches the pattern against
    // the child's stderr. The anchors make extra output on either side a failure.
    EXPECT_EXIT(exit_on_setup_failure("unknown path"), ::testing::ExitedWithCode(101),
        "^Failed to setup app: error encountered during setup hook: unknown path\n$");
}

// Members are initialised in the order written, and data and environment are both built from home,
// so home has to stay first.
class DriverStartTest : public ::testing::Test {
protected:
    TempDataFolder home;
    std::filesystem::path data = home.path() / "xdg" / "com.orvan.velm";
    std::vector<std::string> environment{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "xdg").string()};
};

TEST_F(DriverStartTest, EmptyFolderGetsTheWholeDataLayoutAndASecondStartChangesNothing)
{
    // A blank line is no command, so this run shows what start-up does by itself.
    DriverRun first = run_velm_cmd(environment, "\n");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_TRUE(std::filesystem::is_directory(data / "images" / "products"));
    EXPECT_TRUE(std::filesystem::is_directory(data / "backups"));
    std::filesystem::path file = data / "velm.sqlite3";
    // SQLite keeps WAL mode in the file, so this separate connection sees what the driver set.
    EXPECT_EQ(query_text(file, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(query_int(file, "SELECT MAX(version) FROM schema_migrations"), 9);
    EXPECT_EQ(count_rows(file, "products"), 12);

    // Puts the table name before each row, as in "units:" and then the row, so a single comparison
    // covers the six tables and a mismatch tells where it lies.
    auto every_row = [&] {
        std::vector<std::string> rows;
        for (char const* table : {"schema_migrations", "units", "products", "inventory_movements", "product_conversion_units", "app_settings"})
            for (auto& row : dump_rows(file, std::string("SELECT * FROM ") + table))
                rows.push_back(table + (":" + row));
        return rows;
    };
    auto before = every_row();
    DriverRun second = run_velm_cmd(environment, "");
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(every_row(), before);
}

TEST_F(DriverStartTest, HomeAloneGivesTheDefaultDataFolder)
{
    DriverRun run = run_velm_cmd({"HOME=" + home.path().string()}, "");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(home.path() / ".local" / "share" / "com.orvan.velm" / "velm.sqlite3"));
}

TEST_F(DriverStartTest, StartUpFailuresEndWithTheLineAndExitCode101)
{
    struct Case {
        char const* label;
        std::vector<std::string> environment;
        char const* damage;  // SQL run on a healthy file first, or none
        std::string line;
    };
    std::string prefix = "Failed to setup app: error encountered during setup hook: ";
    // The first case names neither HOME nor XDG_DATA_HOME, which leaves no data folder to work
    // out.
    Case const cases[] = {
        {"no data folder", {}, nullptr, prefix + "unknown path\n"},
        {"newer schema", environment, "INSERT INTO schema_migrations(version) VALUES (10)", newer_schema_line},
        {"missing table", environment, "DROP TABLE software_update_history",
            prefix + "Không thể khởi tạo cơ sở dữ liệu: Validation(\"Dữ liệu ứng dụng thiếu bảng bắt buộc: software_update_history.\")\n"},
    };
    for (auto const& [label, case_environment, damage, line] : cases) {
        SCOPED_TRACE(label);
        if (damage) {
            // Each damage needs a fresh file: without the removal, the schema 10 row of one case
            // would still be there in the next.
            std::filesystem::remove_all(data);
            must(init_database(data));
            exec_sql(data / "velm.sqlite3", damage);
        }
        // A command waits on stdin, so empty output shows that the driver stopped before answering
        // it.
        DriverRun run = run_velm_cmd(case_environment, "ping {}\n", {});
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_EQ(run.err, line);
        EXPECT_EQ(run.out, "");  // no call is served
    }
}

}

TEST(SetupCore, RemovesPictureFilesOfOurFormThatNoRowNamesAndNothingElse)
{
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    auto const pictures = db.product_images_dir;
    std::string const named = "0f8fad5b-d9cb-469f-a165-70867728950e.png";
    // Product 1 comes with the seed data. This row alone sets the named picture apart from the
    // orphans, whose names have the same form.
    exec_sql(db, "INSERT INTO product_images(product_id, storage_name, original_name, mime_type, position, is_cover) "
                 "VALUES (1, '" + named + "', 'a.png', 'image/png', 0, 1)");
    std::vector<std::string> const kept = {
        named,
        "0F8FAD5B-D9CB-469F-A165-70867728950F.png",  // not our form: upper case
        "7c9e6679-7425-40de-944b-e07fc1f90ae7.gif",  // not one of our types
        "7c9e6679-7425-40de-944b-e07fc1f90ae7.png.bak",
        "notes.txt",
    };
    std::vector<std::string> const orphans = {"7c9e6679-7425-40de-944b-e07fc1f90ae7.jpg", "16fd2706-8baf-433b-82eb-8c7fada847da.webp"};
    // One letter is the content of kept files and orphans alike, so the outcome cannot depend on
    // what is inside them.
    for (auto const& name : kept)
        std::ofstream(pictures / name) << "x";
    for (auto const& name : orphans)
        std::ofstream(pictures / name) << "x";
    // The name has the form of a removable picture and no row names it, so only its being a folder
    // can save it.
    std::filesystem::create_directory(pictures / "16fd2706-8baf-433b-82eb-8c7fada847db.jpg");  // a folder, left alone

    SetupOutcome setup = setup_core(AppHandle {folder.path(), "0.1.5"});
    ASSERT_FALSE(setup.is_error()) << setup.error().text;
    for (auto const& name : kept)
        EXPECT_TRUE(std::filesystem::exists(pictures / name)) << name;
    for (auto const& name : orphans)
        EXPECT_FALSE(std::filesystem::exists(pictures / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(pictures / "16fd2706-8baf-433b-82eb-8c7fada847db.jpg"));
}

TEST(SetupCore, PicturesOfAWriteKilledBeforeItsCommitAreGoneAfterTheNextStart)
{
    TempDataFolder home;
    std::vector<std::string> env = {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + home.path().string()};
    ASSERT_EQ(run_velm_cmd(env, "\n").exit_code, 0);  // the file and its seed data
    env.push_back("VELM_TEST_SEAM_KILL=product_images.stored");
    std::string const create =
        R"(product_create {"input":{"product":{"name":"Trà","barcode":"","salePrice":8000,"latestCost":6000,"stock":1,"unit":"Chai",)"
        R"("lowStock":0,"status":"active","conversionUnits":[]},"images":[{"originalName":"a.png","mimeType":"image/png",)"
        R"("bytes":[137,80,78,71,13,10,26,10,1,2,3]}],"coverImageIndex":0}})"
        "\n";
    // The units_list line goes first so that its reply proves a finished start-up; a death during
    // start-up would leave the output empty.
    DriverRun killed = run_velm_cmd_testing(env, "units_list\n" + create);
    // A process ended by signal 9, SIGKILL, is reported in the shell's manner, as 137.
    ASSERT_EQ(killed.exit_code, 128 + 9) << killed.err;
    ASSERT_TRUE(killed.out.starts_with("ok [")) << killed.out;  // started, then died in the write
    auto const pictures = home.path() / "com.orvan.velm" / "images" / "products";
    size_t files = 0;
    for (auto const& entry : std::filesystem::directory_iterator(pictures))
        files += entry.is_regular_file();
    ASSERT_EQ(files, 1u);  // written, never named by a row

    // Takes off the kill setting, which must still be the last entry here, so that the next start
    // runs normally.
    env.pop_back();
    ASSERT_EQ(run_velm_cmd(env, "\n").exit_code, 0);
    EXPECT_TRUE(std::filesystem::is_empty(pictures));
}
