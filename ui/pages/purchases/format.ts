// How the Purchases page writes money and dates.
import { formatMoneyIn } from "../../shell/format";

export const formatPurchaseMoney = (amount: number) => formatMoneyIn(amount, "đ");

/** "2026-12-16" is shown "16/12/2026". */
export const showDate = (date: string) => date.split("-").reverse().join("/");

const pad = (n: number) => String(n).padStart(2, "0");

/** The local calendar date `daysBack` days before `now`, as year-month-day. */
export function localDate(now: Date, daysBack = 0): string {
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysBack);
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

export const supplierLabel = (name: string) => (name === "" ? "Không ghi nhận" : name);
export const paymentLabel = (status: string) => (status === "unpaid" ? "Chưa trả" : "Đã trả");
