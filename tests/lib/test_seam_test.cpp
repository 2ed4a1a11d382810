// The seams of the testing build: an action registered at a point runs
// there, and the testing driver ends itself at a point named in its
// environment.
#include "lib/test_seam.h"

#include "app/startup.h"
#include "db/connection.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

TEST(TestSeam, RunsTheRegisteredActionWhileItIsInScope)
{
    int runs = 0;
    int const reached_before = test_seams::times_reached("seam.test");
    {
        test_seams::ScopedSeam seam("seam.test", [&] { ++runs; });
        test_seam("seam.test");
        test_seam("seam.other");
        test_seam("seam.test");
    }
    test_seam("seam.test");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(test_seams::times_reached("seam.test"), reached_before + 3);
}

TEST(TestSeam, ASecondConnectionWritesBetweenReadAndCommit)
{
    // The shape of a race test: the action is the other writer.
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    exec_sql(db, "CREATE TABLE t(x INTEGER)");
    bool other_wrote = false;
    {
        test_seams::ScopedSeam seam("transaction.commit", [&] {
            // The first transaction holds the write lock, so the other one waits
            // and gives up: the action sees SQLite's busy answer, not a torn book.
            Connection other = must(open_connection(db.database_path));
            must(exec_script(other.get(), "PRAGMA busy_timeout = 0"));
            other_wrote = !exec_script(other.get(), "INSERT INTO t VALUES (2)").is_error();
        });
        Connection conn = must(open_connection(db.database_path));
        WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
        must(exec_script(conn.get(), "INSERT INTO t VALUES (1)"));
        must(tx.commit());
    }
    EXPECT_FALSE(other_wrote);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM t"), 1);
}

TEST(TestSeam, TheTestingDriverDiesAtTheNamedPointAndNothingIsCommitted)
{
    TempDataFolder folder;
    std::vector<std::string> env = {"XDG_DATA_HOME=" + folder.path().string(), "HOME=" + folder.path().string()};
    ASSERT_EQ(run_velm_cmd(env, "units_list\n").exit_code, 0);  // the file and its seed data
    auto data = folder.path() / "com.orvan.velm" / "velm.sqlite3";
    int64_t const stock = query_int(data, "SELECT stock FROM products WHERE id = 1");

    env.push_back("VELM_TEST_SEAM_KILL=product_adjust_stock.commit");
    DriverRun killed = run_velm_cmd_testing(env, "units_list\n"
                                                 R"(product_adjust_stock {"input":{"productId":1,"actualStock":999,"reason":"Kiểm kho"}})"
                                                 "\n");
    EXPECT_EQ(killed.exit_code, 128 + 9);
    // The start-up and the first call passed; the write died at its COMMIT.
    EXPECT_TRUE(killed.out.starts_with("ok [")) << killed.out;
    EXPECT_EQ(killed.out.find('\n'), killed.out.size() - 1);
    EXPECT_EQ(query_int(data, "SELECT stock FROM products WHERE id = 1"), stock);

    // The plain driver has no seams: the same call commits.
    DriverRun plain = run_velm_cmd(env, R"(product_adjust_stock {"input":{"productId":1,"actualStock":999,"reason":"Kiểm kho"}})"
                                        "\n");
    EXPECT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_EQ(query_int(data, "SELECT stock FROM products WHERE id = 1"), 999);
}

TEST(TestSeam, APointInsideATransactionLendsItsConnection)
{
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    Connection conn = must(open_connection(db.database_path));
    sqlite3* seen = nullptr;
    {
        test_seams::ScopedSeam seam("seam.connection", [&] { seen = test_seams::seam_connection(); });
        test_seam("seam.connection", conn.get());
    }
    EXPECT_EQ(seen, conn.get());
    EXPECT_EQ(test_seams::seam_connection(), nullptr);
}
