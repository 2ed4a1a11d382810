/*
 * Runs one balance change from guard to commit, leaving the rule for the new balance to the
 * callback and the SQL to the book helpers.
 */
#include "debts/debt_balance_change.h"

#include "db/connection.h"
#include "lib/test_seam.h"

Result<DebtTransaction> change_debt_balance(Database const& db, DebtBook const& book, int64_t account_id,
                                            std::string_view note,
                                            std::function<Result<BalanceChange>(int64_t old_balance)> const& decide)
{
    TRY(check_update_guard(db));
    Connection conn = TRY(open_connection(db.database_path));
    // BEGIN IMMEDIATE takes SQLite's write lock before the balance is read, so no other connection
    // can write between the read and the update.
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    int64_t old_balance = TRY(query_account_balance(conn, book, account_id));
    // A refusal returns here, before any write.
    BalanceChange change = TRY(decide(old_balance));
    test_seam("debt_balance.read", conn.get());  // the balance is read, not yet written
    TRY(set_debt_balance(conn, book, account_id, old_balance, change.new_balance));
    int64_t entry_id = TRY(insert_debt_transaction(conn, book, account_id, change.type, change.amount, change.new_balance, note));
    DebtTransaction entry = TRY(read_debt_transaction(conn, book, entry_id));
    TRY(tx.commit());
    return entry;
}
