/*
 * Checks that the balance queries read through the connection they are given, so they see its
 * uncommitted changes, and that a missing account is an error and not a balance of zero.
 */
#include "db/connection.h"
#include "debts/debt_balances.h"
#include "support/db_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

TEST(DebtBalancesTest, ReadOneBalanceOnTheCallersConnection)
{
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    exec_sql(db, "INSERT INTO debtors(name, normalized_name, balance) VALUES ('Lan', 'lan', 7000);"
                 "INSERT INTO supplier_accounts(name, normalized_name, balance) VALUES ('Đông Á', 'dong a', 9000)");
    Connection conn = must(open_connection(db.database_path));
    WriteTransaction tx = must(WriteTransaction::begin_immediate(conn.get()));
    // Makes 7000 into 7001 without a commit; a read on another connection would still give 7000.
    must(exec_script(conn.get(), "UPDATE debtors SET balance = balance + 1"));  // seen inside the caller's transaction
    EXPECT_EQ(must(query_debtor_balance(conn, 1)), 7001);
    EXPECT_EQ(must(query_supplier_balance(conn, 1)), 9000);

    // A missing account is the database's no-row error, unchanged.
    for (auto result : {query_debtor_balance(conn, 2), query_supplier_balance(conn, 0)}) {
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), internal("Query returned no rows"));
    }
}
