#include "app/startup.h"

#include "support/db_helpers.h"
#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

namespace {

constexpr char const* newer_schema_line =
    "Failed to setup app: error encountered during setup hook: Không thể khởi tạo cơ sở dữ liệu: "
    "Conflict(\"Dữ liệu được tạo bởi phiên bản mới hơn (schema 10). "
    "Hãy cài đúng phiên bản VELM Compact trước khi tiếp tục.\")\n";

TEST(SetupCore, BuildsTheDatabaseInTheDataFolder)
{
    TempDataFolder folder;
    SetupOutcome setup = setup_core(AppHandle{folder.path(), "0.1.5"});
    ASSERT_FALSE(setup.is_error()) << setup.failure_text();
    EXPECT_EQ(setup.database().database_path, folder.path() / "velm.sqlite3");
    EXPECT_EQ(must(schema_version(setup.database())), 9);
}

TEST(SetupCore, FailureTexts)
{
    TempDataFolder folder;
    SetupOutcome no_folder = setup_core(AppHandle{std::nullopt, "0.1.5"});
    ASSERT_TRUE(no_folder.is_error());
    EXPECT_EQ(no_folder.failure_text(), "unknown path");

    must(init_database(folder.path()));
    exec_sql(folder.path() / "velm.sqlite3", "DELETE FROM app_settings");
    SetupOutcome damaged = setup_core(AppHandle{folder.path(), "0.1.5"});
    ASSERT_TRUE(damaged.is_error());
    EXPECT_EQ(damaged.failure_text(), "Không thể khởi tạo cơ sở dữ liệu: Internal(\"Query returned no rows\")");
}

TEST(SetupFailureDeathTest, WritesOneLineAndExitsWith101)
{
    EXPECT_EXIT(exit_on_setup_failure("unknown path"), ::testing::ExitedWithCode(101),
        "^Failed to setup app: error encountered during setup hook: unknown path\n$");
}

class DriverStartTest : public ::testing::Test {
protected:
    TempDataFolder home;
    std::filesystem::path data = home.path() / "xdg" / "com.orvan.velm";
    std::vector<std::string> environment{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "xdg").string()};
};

TEST_F(DriverStartTest, EmptyFolderGetsTheWholeDataLayoutAndASecondStartChangesNothing)
{
    DriverRun first = run_velm_cmd(environment, "\n");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_TRUE(std::filesystem::is_directory(data / "images" / "products"));
    EXPECT_TRUE(std::filesystem::is_directory(data / "backups"));
    std::filesystem::path file = data / "velm.sqlite3";
    EXPECT_EQ(query_text(file, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(query_int(file, "SELECT MAX(version) FROM schema_migrations"), 9);
    EXPECT_EQ(count_rows(file, "products"), 12);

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
    Case const cases[] = {
        {"no data folder", {}, nullptr, prefix + "unknown path\n"},
        {"newer schema", environment, "INSERT INTO schema_migrations(version) VALUES (10)", newer_schema_line},
        {"missing table", environment, "DROP TABLE software_update_history",
            prefix + "Không thể khởi tạo cơ sở dữ liệu: Validation(\"Dữ liệu ứng dụng thiếu bảng bắt buộc: software_update_history.\")\n"},
    };
    for (auto const& [label, case_environment, damage, line] : cases) {
        SCOPED_TRACE(label);
        if (damage) {
            std::filesystem::remove_all(data);
            must(init_database(data));
            exec_sql(data / "velm.sqlite3", damage);
        }
        DriverRun run = run_velm_cmd(case_environment, "ping {}\n", {});
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_EQ(run.err, line);
        EXPECT_EQ(run.out, "");  // no call is served
    }
}

}
