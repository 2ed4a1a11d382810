// The debt books' commands, one file each, as the dispatcher's table calls them.
#pragma once

#include "db/database.h"
#include "debts/debt_contract.h"
#include "lib/error.h"

#include <vector>

Result<std::vector<DebtAccount>> debt_accounts_list(Database const& db, DebtAccountFilter const& filter);
Result<DebtAccount> debt_account_create(Database const& db, CreateDebtAccountInput const& input);
Result<std::vector<DebtTransaction>> debt_history_list(Database const& db, DebtHistoryFilter const& filter);
Result<DebtTransaction> debt_transaction_record(Database const& db, RecordDebtTransactionInput const& input);
Result<DebtTransaction> debt_balance_adjust(Database const& db, AdjustDebtBalanceInput const& input);
