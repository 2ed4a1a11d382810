#include "db/connection.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

TEST(Connection, OpensInWalModeWithForeignKeysOn)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    Statement mode = must(Statement::prepare(conn.get(), "PRAGMA journal_mode"));
    ASSERT_TRUE(must(mode.step()));
    EXPECT_EQ(must(mode.text(0)), "wal");
    EXPECT_EQ(must(query_integer(conn.get(), "PRAGMA foreign_keys")), 1);
}

TEST(Connection, TransactionRollsBackUnlessCommitted)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    must(exec_script(conn.get(), "CREATE TABLE t (x INTEGER NOT NULL)"));
    {
        WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
        must(exec_script(conn.get(), "INSERT INTO t VALUES (1)"));
    }
    {
        WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
        must(exec_script(conn.get(), "INSERT INTO t VALUES (2)"));
        must(tx.commit());
    }
    EXPECT_FALSE(conn.in_transaction());
    EXPECT_EQ(must(query_integer(conn.get(), "SELECT group_concat(x) IS '2' FROM t")), 1);
}

TEST(Connection, ColumnOfWrongTypeIsRefusedWithItsName)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    Statement s = must(Statement::prepare(conn.get(), "SELECT 'x' AS label"));
    ASSERT_TRUE(must(s.step()));
    auto result = s.integer(0);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().message, "Invalid column type Text at index: 0, name: label");
    EXPECT_EQ(s.integer(3).error().message, "Invalid column index: 3");
}

TEST(Connection, PrepareErrorNamesStatementAndOffset)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    auto result = Statement::prepare(conn.get(), "SELEC 1");
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().message, "near \"SELEC\": syntax error in SELEC 1 at offset 0");
    EXPECT_EQ(Statement::prepare(conn.get(), "SELECT 1; SELECT 2").error().message, "Multiple statements provided");
}

TEST(Connection, SecondWriterWaitsForTheFirstToCommit)
{
    TempDataFolder folder;
    auto file = folder.path() / "t.sqlite3";
    {
        Connection setup = must(open_connection(file));
        must(exec_script(setup.get(), "CREATE TABLE t (x INTEGER NOT NULL)"));
    }
    std::promise<void> first_began;
    std::thread first([&] {
        Connection conn = must(open_connection(file));
        WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
        must(exec_script(conn.get(), "INSERT INTO t VALUES (1)"));
        first_began.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        must(tx.commit());
    });
    first_began.get_future().wait();
    Connection conn = must(open_connection(file));
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));  // waits within the busy timeout
    EXPECT_EQ(must(query_integer(conn.get(), "SELECT COUNT(*) FROM t")), 1);
    must(exec_script(conn.get(), "INSERT INTO t VALUES (2)"));
    must(tx.commit());
    first.join();
}

TEST(Connection, FailedCommitLeavesNoOpenTransaction)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    must(exec_script(conn.get(), "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                                 "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
    must(exec_script(conn.get(), "INSERT INTO child VALUES (7)"));  // checked only at COMMIT
    auto result = tx.commit();
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal("FOREIGN KEY constraint failed"));
    EXPECT_FALSE(conn.in_transaction());
    EXPECT_EQ(must(query_integer(conn.get(), "SELECT COUNT(*) FROM child")), 0);
}

TEST(Connection, StoredTextThatIsNotUtf8IsAnInternalError)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    must(exec_script(conn.get(), "CREATE TABLE t(a TEXT); INSERT INTO t VALUES (CAST(x'41C328' AS TEXT)), ('ổn'), (CAST(x'EDA080' AS TEXT))"));
    Statement query = must(Statement::prepare(conn.get(), "SELECT a FROM t ORDER BY rowid"));
    ASSERT_TRUE(must(query.step()));
    auto broken = query.text(0);
    ASSERT_TRUE(broken.is_error());
    EXPECT_EQ(broken.error().kind, ErrorKind::Internal);
    EXPECT_EQ(broken.error().message, "Invalid UTF-8 text at index: 0, name: a");
    ASSERT_TRUE(must(query.step()));
    EXPECT_EQ(must(query.text(0)), "ổn");
    ASSERT_TRUE(must(query.step()));
    EXPECT_TRUE(query.optional_text(0).is_error());  // an encoded surrogate
}

TEST(Connection, ASecondCommitOrOneOnAMovedFromGuardIsAnError)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
    must(tx.commit());
    EXPECT_TRUE(tx.commit().is_error());

    WriteTransaction first = must(WriteTransaction::begin_immediate(conn.get()));
    WriteTransaction moved(std::move(first));
    EXPECT_TRUE(first.commit().is_error());  // NOLINT(bugprone-use-after-move): the point of the test
    must(moved.commit());
}
