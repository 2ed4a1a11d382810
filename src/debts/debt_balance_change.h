// The one write path of the Debts page's balance changes (payments, added
// debt, adjustments). In one write transaction:
//   (1) the balance is read, the change decided from it, and written only
//       while the stored balance is still the one read (check-and-set);
//   (2) one ledger entry records the change with balance_after = the new
//       balance;
//   (3) the answer is that entry, read before COMMIT on the same
//       connection, so a committed change is never answered as failed.
#pragma once

#include "db/database.h"
#include "debts/debt_book.h"
#include "debts/debt_contract.h"
#include "lib/error.h"

#include <cstdint>
#include <functional>
#include <string>

struct BalanceChange {
    int64_t new_balance = 0;
    std::string type;  // transaction_type of the entry
    int64_t amount = 0;
};

// `decide` turns the stored balance into the change, or refuses it.
Result<DebtTransaction> change_debt_balance(Database const& db, DebtBook const& book, int64_t account_id,
                                            std::string_view note,
                                            std::function<Result<BalanceChange>(int64_t old_balance)> const& decide);
