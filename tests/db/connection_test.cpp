/*
 * Runs connections, statements, transactions, scripts and the row reader against real SQLite
 * files. Each test makes its own temporary folder and opens its database there; the tests of the
 * log open one connection per commit, and one test has two threads write to the same file. Values
 * are read from a statement only after a step has reached a row. Many failures are compared by
 * their exact message, so a change of wording shows here.
 */
#include "db/connection.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

TEST(Connection, OpensInWalModeWithForeignKeysOn)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    Statement mode = must(Statement::prepare(conn.get(), "PRAGMA journal_mode"));
    ASSERT_TRUE(must(mode.step()));
    EXPECT_EQ(must(mode.text(0)), "wal");
    // SQLite keeps this setting per connection, not in the file, so each opening has to switch it
    // on; the journal mode, once WAL, stays with the file.
    EXPECT_EQ(must(query_integer(conn.get(), "PRAGMA foreign_keys")), 1);
}

// Each command's connection closes without a checkpoint and leaves the
// "-wal" and "-shm" in place; the next one, finding no other connection,
// rebuilds the log's index and cannot tell what was copied into the file
// already. The log must still be emptied once it is long, not grow with
// every commit (SQLite's own automatic checkpoint never starts it over then).
TEST(Connection, TheKeptLogIsEmptiedOnceItIsLong)
{
    TempDataFolder folder;
    std::filesystem::path const file = folder.path() / "t.sqlite3";
    std::filesystem::path const wal = file.string() + "-wal";
    // The temporary connection lives to the end of this statement, so it is closed before the loop
    // opens the next one.
    must(exec_script(must(open_connection(file)).get(), "CREATE TABLE t (x TEXT NOT NULL)"));
    // The largest size seen after any commit counts, not the last: a log emptied at the end could
    // still have grown long before. The limit below is 1,400 frames of a 4,096-byte page and its
    // 24-byte header, 5,768,000 bytes, which leaves room for four such commits but not for twelve.
    uint64_t longest = 0;
    for (int commit = 0; commit < 12; ++commit) {
        Connection conn = must(open_connection(file));  // a command's connection
        // A row of 3,000 characters has a 4,096-byte page to itself, since two do not fit, so 300
        // rows write some 300 pages, and as many frames, in one commit.
        must(exec_script(conn.get(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                     "INSERT INTO t SELECT printf('%.3000c', 'x') FROM n"));
        // Closes the connection now rather than at the end of the round: while it is open both
        // side files exist anyway, and the checks below would prove nothing about closing.
        conn = Connection();
        ASSERT_TRUE(std::filesystem::exists(wal)) << "kept at close";
        ASSERT_TRUE(std::filesystem::exists(file.string() + "-shm")) << "kept at close";
        longest = std::max<uint64_t>(longest, std::filesystem::file_size(wal));
    }
    // 12 commits of some 300 frames each: without the checkpoint about 3,600 frames.
    EXPECT_LT(longest, uint64_t(1400) * (4096 + 24));
    Connection conn = must(open_connection(file));
    // 12 commits of 300 rows: starting the log over has lost none of them.
    EXPECT_EQ(must(query_integer(conn.get(), "SELECT COUNT(*) FROM t")), 3600);
    EXPECT_EQ(must(query_text(conn.get(), "PRAGMA integrity_check")), "ok");
}

// The window empties the log when it closes: the file copied alone, without
// its "-wal", must then hold every commit.
TEST(Connection, AnEmptiedLogLeavesEveryCommitInTheFileAlone)
{
    TempDataFolder folder;
    std::filesystem::path const file = folder.path() / "t.sqlite3";
    must(exec_script(must(open_connection(file)).get(), "CREATE TABLE t (x INTEGER NOT NULL)"));
    // Each commit has a connection of its own, opened and closed within the one statement.
    for (int commit = 1; commit <= 3; ++commit)
        must(exec_script(must(open_connection(file)).get(), "INSERT INTO t VALUES (" + std::to_string(commit) + ")"));
    // A precondition: were the log empty already, the rest would pass without empty_log having
    // done anything.
    ASSERT_GT(std::filesystem::file_size(file.string() + "-wal"), 0u) << "the commits sit in the kept log";
    must(empty_log(file));
    // The file must still exist at length zero; file_size throws for a missing one.
    EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal"), 0u);
    std::filesystem::path const copy = folder.path() / "copy.sqlite3";
    // Only the main file is copied, and under a new name, so no "-wal" can be picked up beside the
    // copy.
    std::filesystem::copy_file(file, copy);
    Connection alone = must(open_read_only_connection(copy));
    // One integer checks all the values at once. Over an empty table group_concat gives NULL, and
    // IS then still answers 0, where "=" would answer NULL.
    EXPECT_EQ(must(query_integer(alone.get(), "SELECT group_concat(x) IS '1,2,3' FROM t")), 1);
}

TEST(Connection, TransactionRollsBackUnlessCommitted)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    must(exec_script(conn.get(), "CREATE TABLE t (x INTEGER NOT NULL)"));
    {
        // This guard leaves its block without a commit, so the row with 1 must vanish. It must
        // also end the transaction, as SQLite refuses a BEGIN inside an open one and the next
        // block would fail.
        WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
        must(exec_script(conn.get(), "INSERT INTO t VALUES (1)"));
    }
    {
        WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
        must(exec_script(conn.get(), "INSERT INTO t VALUES (2)"));
        must(tx.commit());
    }
    EXPECT_FALSE(conn.in_transaction());
    // Only the committed 2 is left; '1,2' would mean that the first block's row was kept.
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
    // With no such column there is no name or type to report, so the message gives the index
    // alone.
    EXPECT_EQ(s.integer(3).error().message, "Invalid column index: 3");
}

TEST(Connection, PrepareErrorNamesStatementAndOffset)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    auto result = Statement::prepare(conn.get(), "SELEC 1");
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().message, "near \"SELEC\": syntax error in SELEC 1 at offset 0");
    // Text after the first statement is refused rather than dropped, so a caller cannot believe
    // that the second one ran.
    EXPECT_EQ(Statement::prepare(conn.get(), "SELECT 1; SELECT 2").error().message, "Multiple statements provided");
}

TEST(Connection, ScriptErrorNamesTheFailingStatementAndItsOwnOffset)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    // The cases lean on this table: one fails because it exists already, others look for a column
    // it lacks, and the last breaks its NOT NULL.
    must(exec_script(conn.get(), "CREATE TABLE units (x TEXT NOT NULL)"));
    struct Case {
        char const* label;
        char const* script;
        char const* failing;  // the failing statement alone, for Statement::prepare; null: fails only when run
        char const* message;
    };
    // The offset counts from the start of the failing statement, not of the script: "CREATE TABLE
    // " is 13 characters, so the name "units" is at 13 however much text comes before the
    // statement. Where SQLite gives no position, as for a missing table, the message carries
    // neither statement nor offset.
    Case const cases[] = {
        {"first statement", "SELEC 1; SELECT 2;", "SELEC 1;", "near \"SELEC\": syntax error in SELEC 1; at offset 0"},
        {"later statement, after blank lines", "SELECT 1;\n\n  CREATE TABLE units (name TEXT);\nSELECT 3;",
            "CREATE TABLE units (name TEXT);", "table units already exists in CREATE TABLE units (name TEXT); at offset 13"},
        {"a semicolon inside a text does not end the statement", "SELECT 'a;b'; SELECT 'c;d', nope FROM units;",
            "SELECT 'c;d', nope FROM units;", "no such column: nope in SELECT 'c;d', nope FROM units; at offset 14"},
        {"a trigger's body is one statement", "SELECT 1;\nCREATE TRIGGER tr AFTER INSERT ON units BEGIN SELECT 1; SELEC 2; END;",
            "CREATE TRIGGER tr AFTER INSERT ON units BEGIN SELECT 1; SELEC 2; END;",
            "near \"SELEC\": syntax error in CREATE TRIGGER tr AFTER INSERT ON units BEGIN SELECT 1; SELEC 2; END; at offset 56"},
        {"last statement without its semicolon", "SELECT 1; SELECT nope FROM units", "SELECT nope FROM units",
            "no such column: nope in SELECT nope FROM units at offset 7"},
        {"compile error without a position", "SELECT 1; SELECT * FROM nope;", "SELECT * FROM nope;", "no such table: nope"},
        {"failure while running", "SELECT 1; INSERT INTO units VALUES (NULL);", nullptr, "NOT NULL constraint failed: units.x"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = exec_script(conn.get(), c.script);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().kind, ErrorKind::Internal);
        EXPECT_EQ(result.error().message, c.message);
        // The NULL insert compiles without error and fails only when stepped, so there is no
        // prepare error to compare it with.
        if (c.failing) {  // one wording, whichever runner compiled the statement
            EXPECT_EQ(Statement::prepare(conn.get(), c.failing).error().message, c.message);
        }
    }
}

TEST(Connection, SecondWriterWaitsForTheFirstToCommit)
{
    TempDataFolder folder;
    auto file = folder.path() / "t.sqlite3";
    {
        // The block closes this connection before the two writers start.
        Connection setup = must(open_connection(file));
        must(exec_script(setup.get(), "CREATE TABLE t (x INTEGER NOT NULL)"));
    }
    // Set once the first writer holds the write lock and has inserted its row. Without it the main
    // thread might begin first and count 0 rows.
    std::promise<void> first_began;
    // The thread opens a connection of its own, and what it captures by reference must outlive it,
    // hence the join at the end.
    std::thread first([&] {
        Connection conn = must(open_connection(file));
        WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
        must(exec_script(conn.get(), "INSERT INTO t VALUES (1)"));
        first_began.set_value();
        // Keeps the lock held long enough for the other writer to ask for it and have to wait; the
        // pause must stay shorter than the busy timeout.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        must(tx.commit());
    });
    first_began.get_future().wait();
    Connection conn = must(open_connection(file));
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));  // waits within the busy timeout
    // Seeing the first writer's row proves that this transaction began after that commit, not
    // beside it.
    EXPECT_EQ(must(query_integer(conn.get(), "SELECT COUNT(*) FROM t")), 1);
    must(exec_script(conn.get(), "INSERT INTO t VALUES (2)"));
    must(tx.commit());
    // Destroying a thread that was not joined ends the program.
    first.join();
}

TEST(Connection, FailedCommitLeavesNoOpenTransaction)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    must(exec_script(conn.get(), "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                                 "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    // The reference is deferred, so the insert of parent 7, which does not exist, succeeds and the
    // COMMIT is what fails.
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
    must(exec_script(conn.get(), "INSERT INTO child VALUES (7)"));  // checked only at COMMIT
    auto result = tx.commit();
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), internal("FOREIGN KEY constraint failed"));
    // SQLite itself leaves a transaction open when COMMIT fails on a deferred key, so the guard
    // has to roll back; otherwise the next BEGIN on this connection would fail.
    EXPECT_FALSE(conn.in_transaction());
    EXPECT_EQ(must(query_integer(conn.get(), "SELECT COUNT(*) FROM child")), 0);
}

TEST(Connection, StoredTextThatIsNotUtf8IsAnInternalError)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    // Casting a blob to TEXT keeps its bytes unchecked, which is how broken text gets into the
    // table. In the first value C3 opens a two-byte character that 28 cannot continue. A good row
    // stands between the two bad ones.
    must(exec_script(conn.get(), "CREATE TABLE t(a TEXT); INSERT INTO t VALUES (CAST(x'41C328' AS TEXT)), ('ổn'), (CAST(x'EDA080' AS TEXT))"));
    Statement query = must(Statement::prepare(conn.get(), "SELECT a FROM t ORDER BY rowid"));
    ASSERT_TRUE(must(query.step()));
    auto broken = query.text(0);
    ASSERT_TRUE(broken.is_error());
    EXPECT_EQ(broken.error().kind, ErrorKind::Internal);
    EXPECT_EQ(broken.error().message, "Invalid UTF-8 text at index: 0, name: a");
    // The error belongs to the value, not to the statement: stepping goes on and the next row
    // reads normally.
    ASSERT_TRUE(must(query.step()));
    EXPECT_EQ(must(query.text(0)), "ổn");
    ASSERT_TRUE(must(query.step()));
    // The optional getter makes the same check and must not pass broken text off as NULL.
    EXPECT_TRUE(query.optional_text(0).is_error());  // an encoded surrogate
}

TEST(Connection, ASecondCommitOrOneOnAMovedFromGuardIsAnError)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
    must(tx.commit());
    // The guard is spent after its commit, so a second one must not report success for work that
    // was never written.
    EXPECT_TRUE(tx.commit().is_error());

    WriteTransaction first = must(WriteTransaction::begin_immediate(conn.get()));
    WriteTransaction moved(std::move(first));
    // The failed call must also leave the transaction alone: it belongs to the guard it was moved
    // to, whose commit still has to succeed.
    EXPECT_TRUE(first.commit().is_error());  // NOLINT(bugprone-use-after-move): the point of the test
    must(moved.commit());
}

// Each value type the folded binds take, and what SQLite then holds.
template<typename T>
concept BindsAll = requires(Statement& s, T const& value) { s.bind_all(value); };
// Checked when the test is compiled. The concept only asks whether the call is well formed, so
// bind_all must refuse a type in its declaration; an error inside its body would not turn the
// concept false.
static_assert(BindsAll<int> && BindsAll<uint32_t> && BindsAll<bool> && BindsAll<std::optional<std::string>>);
// These would convert to an accepted number without a word, so the caller has to convert them in
// plain sight. An optional is refused along with the type it holds.
static_assert(!BindsAll<size_t> && !BindsAll<double> && !BindsAll<char> && !BindsAll<std::optional<size_t>>);

TEST(Connection, BindAllBindsEachValueToTheNextParameter)
{
    struct Case {
        char const* what;
        std::function<Result<void>(Statement&)> bind;
        // quote() writes a value as an SQL literal, which keeps its type visible: a text has
        // quotes, NULL is a bare word, and '' is not NULL.
        char const* held;  // quote(?1), quote(?2), quote(?3)
    };
    std::string const text = "phở";
    std::optional<std::string> const no_text;
    // 4000000000 is above the largest signed 32-bit number and must not come back negative. A
    // parameter that gets no value stays NULL, as the third does in "optional text" and all three
    // do in "nothing".
    Case const cases[] = {
        {"integers", [](Statement& s) { return s.bind_all(int64_t{-5}, 7, uint32_t{4000000000}); }, "-5 7 4000000000"},
        {"extremes", [](Statement& s) { return s.bind_all(INT64_MIN, INT64_MAX, true); },
            "-9223372036854775808 9223372036854775807 1"},
        {"texts", [&](Statement& s) { return s.bind_all(text, std::string_view("bún"), "chả"); }, "'phở' 'bún' 'chả'"},
        {"text pointer", [](Statement& s) { char const* name = "gạo"; return s.bind_all(name, "", std::string()); },
            "'gạo' '' ''"},
        {"optionals", [&](Statement& s) { return s.bind_all(std::optional<int64_t>(3), std::optional<int64_t>(), no_text); },
            "3 NULL NULL"},
        {"optional text", [](Statement& s) { return s.bind_all(std::optional<std::string>("x"), std::optional<std::string_view>("y")); },
            "'x' 'y' NULL"},
        {"from the second on", [](Statement& s) -> Result<void> {
             // All three are bound first, then bind_from starts at ?2: 8 and 'y' replace 2 and 3,
             // while ?1 keeps its 1.
             TRY(s.bind_all(1, 2, 3));
             return s.bind_from(2, 8, "y");
         }, "1 8 'y'"},
        {"nothing", [](Statement& s) { return s.bind_all(); }, "NULL NULL NULL"},
    };
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Statement s = must(Statement::prepare(conn.get(), "SELECT quote(?1) || ' ' || quote(?2) || ' ' || quote(?3)"));
        must(c.bind(s));
        ASSERT_TRUE(must(s.step()));
        EXPECT_EQ(must(s.text(0)), c.held);
    }
}

TEST(Connection, BindAllStopsAtTheFirstFailureWithTheSingleBindsError)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    Statement s = must(Statement::prepare(conn.get(), "SELECT quote(?1) || ' ' || quote(?2)"));
    // The statement has two parameters, so a single bind to ?3 gives the error that the folded
    // binds must repeat.
    AppError const past_the_end = s.bind(3, int64_t{0}).error();
    EXPECT_EQ(past_the_end, internal("column index out of range"));

    // 1 and "b" fit, 3 has no parameter and ends the call; the check below shows that the two
    // values before the failure stay bound.
    auto too_many = s.bind_all(1, "b", 3, 4);
    ASSERT_TRUE(too_many.is_error());
    EXPECT_EQ(too_many.error(), past_the_end);
    ASSERT_TRUE(must(s.step()));
    EXPECT_EQ(must(s.text(0)), "1 'b'");

    // A failure at ?0 leaves ?1 and ?2 as they were: nothing after it is bound.
    s.reset();
    // Parameters count from 1, so 10 fails at ?0, and 20 and 30, which ?1 and ?2 would have taken,
    // are not tried. The reset before this call is needed because SQLite refuses binds on a
    // statement in mid-run; it keeps the earlier values, which is why 1 'b' comes back.
    auto at_zero = s.bind_from(0, 10, 20, 30);
    ASSERT_TRUE(at_zero.is_error());
    EXPECT_EQ(at_zero.error(), past_the_end);
    ASSERT_TRUE(must(s.step()));
    EXPECT_EQ(must(s.text(0)), "1 'b'");
}

// RowReader answers as the Statement's getters do, value or error, for each
// kind of stored value; after a failure it keeps the first one.
TEST(Connection, RowReaderReadsAndFailsAsTheGettersDo)
{
    TempDataFolder folder;
    Connection conn = must(open_connection(folder.path() / "t.sqlite3"));
    // One column for each kind of stored value, with the lowest 64-bit integer, text that is not
    // UTF-8 and text with a zero byte inside it among them.
    Statement s = must(Statement::prepare(conn.get(),
        "SELECT 7 AS i, -9223372036854775808 AS low, 'ổn' AS t, '' AS empty, 2.5 AS r, NULL AS n, X'00' AS b, "
        "CAST(X'41C328' AS TEXT) AS bad, 'a' || char(0) || 'b' AS nul"));
    ASSERT_TRUE(must(s.step()));
    for (int column = 0; column <= 9; ++column) {  // 9: no such column
        SCOPED_TRACE(column);
        {
            // Each getter is tried with a reader of its own, since a reader that has failed once
            // reads nothing more.
            RowReader row(s);
            int64_t const value = row.integer(column);
            auto expected = s.integer(column);
            // The reader returns plain values, so a failure shows only here; a 0 or an empty text
            // means nothing until end_row has succeeded.
            auto ended = row.end_row();
            ASSERT_EQ(ended.is_error(), expected.is_error());
            if (expected.is_error())
                EXPECT_EQ(ended.error(), expected.error());
            else
                EXPECT_EQ(value, expected.value());
        }
        {
            RowReader row(s);
            std::string_view const value = row.text(column);
            auto expected = s.text(column);
            auto ended = row.end_row();
            ASSERT_EQ(ended.is_error(), expected.is_error());
            if (expected.is_error())
                EXPECT_EQ(ended.error(), expected.error());
            else
                EXPECT_EQ(value, expected.value());
        }
        {
            RowReader row(s);
            std::string_view const value = row.text_bytes(column);
            auto expected = s.text_view(column);
            auto ended = row.end_row();
            ASSERT_EQ(ended.is_error(), expected.is_error());
            if (expected.is_error())
                EXPECT_EQ(ended.error(), expected.error());
            else
                EXPECT_EQ(value, expected.value());
        }
    }
    RowReader row(s);
    EXPECT_EQ(row.text(0), "");  // an integer is no text
    // The column holds 7, so the 0 shows that the earlier failure stops later reads, even those
    // that would succeed.
    EXPECT_EQ(row.integer(0), 0);  // after a failure: nothing read
    EXPECT_EQ(row.text_bytes(2), "");
    auto ended = row.end_row();
    ASSERT_TRUE(ended.is_error());
    // Of the reads above only the first is named: column 0 asked for as text.
    EXPECT_EQ(ended.error().message, "Invalid column type Integer at index: 0, name: i");
    // The next row starts clean.
    EXPECT_EQ(row.integer(0), 7);
    // end_row handed over the kept error and cleared it, so the same reader can go on to another
    // row.
    EXPECT_FALSE(row.end_row().is_error());
}
