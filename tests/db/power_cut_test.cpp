// What a power cut leaves: only synced file contents and synced folder
// entries survive (tests/support/power_cut.h). The kill tests show that a
// crash of the program loses nothing; these show that a reply the program
// sent is on the disk, not only in the page cache.
#include "db/connection.h"

#include "support/db_helpers.h"
#include "support/power_cut.h"
#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> with(std::vector<std::string> environment, std::vector<std::string> const& more)
{
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
}

constexpr char const* checkout_line =
    R"(sale_checkout {"input":{"customerName":"","customerPhone":"","note":"","paymentMethod":"cash","cashReceived":50000,)"
    R"("items":[{"productId":1,"quantity":2,"unitPrice":4000}]}})"
    "\n";

// A second connection on the file (a database tool left open, a second
// velm-cmd reading) keeps SQLite from checkpointing when the program's
// connection closes. The commit must be on the disk by itself.
TEST(PowerCut, CommitBesideAnIdleConnectionSurvives)
{
    TempDataFolder home;
    std::vector<std::string> const environment = {"XDG_DATA_HOME=" + home.path().string()};
    ASSERT_EQ(run_velm_cmd(environment, "").exit_code, 0);  // the shop's file, seeded
    fs::path const database = home.path() / "com.orvan.velm" / "velm.sqlite3";

    PowerCutRecording cut(home.path());
    Connection idle = must(open_connection(database));
    must(exec_script(idle.get(), "SELECT count(*) FROM products"));

    DriverRun run = run_velm_cmd(with(environment, cut.environment()), checkout_line);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_TRUE(run.out.starts_with("ok {")) << run.out;

    TempDataFolder after;
    cut.rebuild(after.path());
    fs::path const kept = after.path() / "com.orvan.velm" / "velm.sqlite3";
    EXPECT_EQ(count_rows(kept, "sales_orders"), 1) << "the checkout was answered, so it must survive";
    EXPECT_EQ(query_int(kept, "SELECT stock FROM products WHERE id = 1"), 118);
    EXPECT_EQ(query_text(kept, "PRAGMA integrity_check"), "ok");
}

// A command's connection closes without a checkpoint and leaves the log in
// place: the commit's own sync is all that keeps an answered write. A cut
// after each checkout, after a restore (whose file must never take over the
// old file's log) and after the checkout that follows it keeps every one.
TEST(PowerCut, EveryAnsweredWriteSurvivesACutAfterIt)
{
    TempDataFolder home;
    std::vector<std::string> const environment = {"XDG_DATA_HOME=" + home.path().string()};
    ASSERT_EQ(run_velm_cmd(environment, "").exit_code, 0);
    PowerCutRecording cut(home.path());
    auto run = [&](std::string const& line) {
        DriverRun done = run_velm_cmd(with(environment, cut.environment()), line);
        EXPECT_EQ(done.exit_code, 0) << done.err;
        EXPECT_TRUE(done.out.starts_with("ok ")) << done.out << done.err;
        return done.out;
    };
    auto expect_after_a_cut = [&](int64_t orders, std::string const& why) {
        SCOPED_TRACE(why);
        TempDataFolder after;
        cut.rebuild(after.path());
        fs::path const kept = after.path() / "com.orvan.velm" / "velm.sqlite3";
        EXPECT_EQ(query_text(kept, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(count_rows(kept, "sales_orders"), orders);
        EXPECT_EQ(query_int(kept, "SELECT stock FROM products WHERE id = 1"), 120 - 2 * orders);
    };

    for (int64_t orders = 1; orders <= 3; ++orders) {
        run(checkout_line);
        expect_after_a_cut(orders, "checkout " + std::to_string(orders));
    }
    std::smatch id;
    std::string const backup = run("backup_create {}\n");
    ASSERT_TRUE(std::regex_search(backup, id, std::regex(R"("id":(\d+))")));
    run(checkout_line);
    run(checkout_line);
    expect_after_a_cut(5, "two checkouts after the backup");
    run(R"(backup_restore {"input":{"backupId":)" + id[1].str() + R"(,"confirmation":"PHỤC HỒI"}})" "\n");
    expect_after_a_cut(3, "the restore of the backup made after three");
    run(checkout_line);
    expect_after_a_cut(4, "a checkout after the restore");
}

// The first start on a new computer: every folder start-up made, and the
// shop's file in it, must survive the first minutes.
TEST(PowerCut, FirstStartKeepsItsFolders)
{
    TempDataFolder home;
    PowerCutRecording cut(home.path());
    DriverRun run = run_velm_cmd(with({"XDG_DATA_HOME=" + home.path().string()}, cut.environment()), "");
    ASSERT_EQ(run.exit_code, 0) << run.err;

    TempDataFolder after;
    cut.rebuild(after.path());
    fs::path const data = after.path() / "com.orvan.velm";
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_directory(data / "images" / "products"));
    EXPECT_TRUE(fs::is_directory(data / "backups"));
    ASSERT_TRUE(fs::is_regular_file(data / "velm.sqlite3"));
    EXPECT_EQ(query_int(data / "velm.sqlite3", "SELECT MAX(version) FROM schema_migrations"), 9);
    EXPECT_EQ(count_rows(data / "velm.sqlite3", "products"), 12);
}

}
