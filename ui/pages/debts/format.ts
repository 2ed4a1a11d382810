// How the Debts page writes money, times and ledger entries.
import { formatMoneyIn, readTimestamp } from "../../shell/format";
import type { DebtTransaction, PartyKind } from "../../shell/records";

export const formatDebtMoney = (amount: number) => formatMoneyIn(amount, "₫");

const DATE_TIME = new Intl.DateTimeFormat("vi-VN", {
  day: "2-digit", month: "2-digit", year: "numeric", hour: "2-digit", minute: "2-digit", hourCycle: "h23",
});
const DATE = new Intl.DateTimeFormat("vi-VN", { day: "2-digit", month: "2-digit", year: "numeric" });

export function formatDebtDateTime(text: string): string {
  if (text === "") return "Chưa có giao dịch";
  const date = readTimestamp(text);
  return date ? DATE_TIME.format(date) : text;
}

export function formatDebtDate(text: string): string {
  if (text === "") return "Chưa phát sinh";
  const date = readTimestamp(text);
  return date ? DATE.format(date) : text.slice(0, 10);
}

export type EntryTone = "increase" | "decrease" | "adjust";

export interface EntryLook {
  label: string;
  sign: "+" | "\u2212";
  tone: EntryTone;
}

export function describeDebtEntry(entry: Pick<DebtTransaction, "transactionType">, book: PartyKind): EntryLook {
  switch (entry.transactionType) {
    case "sale":
      return { label: "Đơn bán ghi nợ", sign: "+", tone: "increase" };
    case "purchase":
      return { label: "Phiếu nhập chưa trả", sign: "+", tone: "increase" };
    case "return":
      return { label: "Trả hàng, giảm nợ", sign: "\u2212", tone: "decrease" };
    case "payment":
      return { label: book === "customer" ? "Khách trả tiền" : "Đã trả nhà cung cấp", sign: "\u2212", tone: "decrease" };
    case "manual_debt":
      return { label: "Ghi thêm khoản nợ", sign: "+", tone: "increase" };
    case "adjustment_increase":
      return { label: "Điều chỉnh tăng", sign: "+", tone: "adjust" };
    case "adjustment_decrease":
      return { label: "Điều chỉnh giảm", sign: "\u2212", tone: "adjust" };
  }
}

/** The voucher's code: the entry id padded to six digits; longer ids in full. */
export const voucherCode = (entryId: number) => `GD-${String(entryId).padStart(6, "0")}`;
