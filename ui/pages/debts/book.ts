// The rules of one debt book on the page: which rows show, which account is
// selected after a list answer, the figures, and the dialogs' own checks.
import type { DebtAccount, PartyKind } from "../../shell/records";
import type { NumericValue } from "../../shell/inputs/amount";
import { formatDebtMoney } from "./format";

export const partyWord = (book: PartyKind) => (book === "customer" ? "khách" : "nhà cung cấp");
export const paymentLabel = (book: PartyKind) => (book === "customer" ? "Khách trả tiền" : "Trả tiền nhà cung cấp");

export function shownAccounts(accounts: readonly DebtAccount[], settledShown: boolean): DebtAccount[] {
  return settledShown ? [...accounts] : accounts.filter((account) => account.balance > 0);
}

/**
 * The selection after a list answer: the preferred id, else the current one,
 * while the answer holds it; else the first account that owes, else the first.
 */
export function chooseSelection(
  answer: readonly DebtAccount[],
  preferred: number | null,
  current: number | null,
): number | null {
  const wanted = preferred ?? current;
  if (wanted !== null && answer.some((account) => account.id === wanted)) return wanted;
  return (answer.find((account) => account.balance > 0) ?? answer[0])?.id ?? null;
}

export interface DebtFigures {
  total: number;
  owing: number;
  /** The first account's latest entry; null for an empty answer. */
  lastUpdate: string | null;
}

export function debtFigures(accounts: readonly DebtAccount[]): DebtFigures {
  let total = 0;
  let owing = 0;
  for (const account of accounts) {
    total += account.balance;
    if (account.balance > 0) owing++;
  }
  return { total, owing, lastUpdate: accounts[0]?.lastTransactionAt ?? null };
}

export type Checked = { ok: true; amount: number } | { ok: false; message: string };

const amountOf = (value: NumericValue) => (value === "" ? Number.NaN : value);

/** A payment or an added debt: a whole amount above 0, and a payment no more than the balance. */
export function checkAmount(operation: "payment" | "add_debt", value: NumericValue, balance: number): Checked {
  const amount = amountOf(value);
  if (!Number.isSafeInteger(amount) || amount <= 0) return { ok: false, message: "Vui lòng nhập số tiền lớn hơn 0." };
  if (operation === "payment" && amount > balance)
    return { ok: false, message: `Số tiền không được vượt quá số dư ${formatDebtMoney(balance)}.` };
  return { ok: true, amount };
}

export function checkAdjustment(value: NumericValue, balance: number, reason: string): Checked {
  const amount = amountOf(value);
  if (!Number.isSafeInteger(amount) || amount < 0) return { ok: false, message: "Số dư mới phải từ 0 đồng trở lên." };
  if (amount === balance) return { ok: false, message: "Số dư mới phải khác số dư hiện tại." };
  if (reason.trim() === "") return { ok: false, message: "Vui lòng nhập lý do điều chỉnh." };
  return { ok: true, amount };
}

/** The balance the dialog previews after the amount typed so far. */
export function previewBalance(operation: "payment" | "add_debt", value: NumericValue, balance: number): number {
  const amount = value === "" ? 0 : value;
  return operation === "payment" ? Math.max(0, balance - amount) : balance + amount;
}

/** Numbers the list calls so that only the newest answer is applied, whatever order they arrive in. */
export function createRequestCounter() {
  let latest = 0;
  return {
    next: () => ++latest,
    isLatest: (request: number) => request === latest,
  };
}
