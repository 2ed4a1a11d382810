// How the Sales page writes money, times and labels.
import { formatNumber } from "../../shell/inputs/amount";

export const formatMoney = (amount: number) => `${formatNumber(amount)} đ`;

/** "2026-12-16T09:05:12.345" is shown "16/12/2026 09:05". */
export function formatDateTime(stamp: string): string {
  const [date, time = ""] = stamp.split("T");
  return `${date.split("-").reverse().join("/")} ${time.slice(0, 5)}`;
}

export function statusLabel(status: string): string {
  if (status === "returned") return "Đã trả toàn bộ";
  if (status === "partial_return") return "Đã trả một phần";
  return "Đã hoàn tất";
}

export const customerLabel = (name: string) => (name.trim() === "" ? "Khách lẻ" : name);
