// One thin wrapper per command the Debts page calls.
import { invokeCommand } from "../../shell/invoke";
import type {
  AdjustDebtBalanceInput, CreateDebtAccountInput, DebtAccountFilter, DebtHistoryFilter, RecordDebtTransactionInput,
} from "../../shell/records";

export const listDebtAccounts = (filter: DebtAccountFilter) => invokeCommand("debt_accounts_list", { filter });
export const createDebtAccount = (input: CreateDebtAccountInput) => invokeCommand("debt_account_create", { input });
export const listDebtHistory = (filter: DebtHistoryFilter) => invokeCommand("debt_history_list", { filter });
export const recordDebtTransaction = (input: RecordDebtTransactionInput) => invokeCommand("debt_transaction_record", { input });
export const adjustDebtBalance = (input: AdjustDebtBalanceInput) => invokeCommand("debt_balance_adjust", { input });
