// How the Sales page writes money, times and labels.
import { formatMoneyIn } from "../../shell/format";

export { formatDateTime } from "../../shell/format";

export const formatMoney = (amount: number) => formatMoneyIn(amount, "đ");

export function statusLabel(status: string): string {
  if (status === "returned") return "Đã trả toàn bộ";
  if (status === "partial_return") return "Đã trả một phần";
  return "Đã hoàn tất";
}

export const customerLabel = (name: string) => (name.trim() === "" ? "Khách lẻ" : name);
