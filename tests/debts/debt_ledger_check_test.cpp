// The debt books' ledger check finds each way a book can break.
#include "support/db_helpers.h"
#include "support/ledger_checks.h"
#include "support/temp_folder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// Two rules are tested apart: a balance must equal the signed sum of its entries, and also the
// balance_after of the newest one.
TEST(DebtLedgerCheck, PassesABalancedBookAndNamesEachBrokenAccount)
{
    TempDataFolder folder;
    Database db = must(init_database(folder.path()));
    // Balanced by both rules: 500 - 200 = 300. The supplier has no entries and must pass too.
    exec_sql(db, "INSERT INTO debtors(name, normalized_name, balance) VALUES ('Lan', 'lan', 300);"
                 "INSERT INTO debt_transactions(debtor_id, transaction_type, amount, balance_after) VALUES "
                 "(1, 'manual_debt', 500, 500), (1, 'payment', 200, 300);"
                 "INSERT INTO supplier_accounts(name, normalized_name) VALUES ('Đông Á', 'dong a')");
    expect_books_consistent(db);

    // The newest entry holds, the sum does not.
    exec_sql(db, "UPDATE supplier_accounts SET balance = 10;"
                 "INSERT INTO supplier_debt_transactions(supplier_account_id, transaction_type, amount, balance_after) "
                 "VALUES (1, 'manual_debt', 5, 10)");
    // The macro demands exactly one failure, so this also shows that the newest-entry rule stayed
    // quiet.
    EXPECT_NONFATAL_FAILURE(expect_debts_match_ledger(db), "supplier_accounts: balance differs from the signed sum of its entries (id|balance|sum): 1|10|5");
    // The sum holds, the newest entry does not.
    exec_sql(db, "UPDATE supplier_debt_transactions SET amount = 10;"
                 "UPDATE debt_transactions SET balance_after = 250 WHERE id = 2");
    // Raising the supplier's amount to 10 mended that account; otherwise its failure would be a
    // second one here.
    EXPECT_NONFATAL_FAILURE(expect_debts_match_ledger(db), "debtors: balance differs from its newest entry's balance_after (id|balance|balance_after): 1|300|250");
}
