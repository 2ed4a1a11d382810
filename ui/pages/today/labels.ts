import type { BackupRecord, ExpenseCategory } from "../../shell/records";

export const EXPENSE_CATEGORIES: readonly { value: ExpenseCategory; label: string }[] = [
  { value: "purchase", label: "Nhập hàng" },
  { value: "utilities", label: "Điện nước" },
  { value: "shipping", label: "Vận chuyển" },
  { value: "rent", label: "Tiền thuê" },
  { value: "other", label: "Chi khác" },
];

export const categoryLabel = (value: string) => EXPENSE_CATEGORIES.find((c) => c.value === value)?.label ?? "Chi khác";

export const paymentLabel = (method: string) =>
  method === "cash" ? "Tiền mặt" : method === "transfer" ? "Chuyển khoản" : "Ghi nợ";

export const orderStatusLabel = (status: string) =>
  status === "returned" ? "Đã trả toàn bộ" : status === "partial_return" ? "Có trả hàng" : "Hoàn tất";

export function backupRowTitle(row: BackupRecord): string {
  if (row.operation === "restore") return "Lần phục hồi dữ liệu";
  if (row.operation === "safety_backup") return "Bản an toàn trước phục hồi";
  if (row.operation === "before_update") return "Bản an toàn trước cập nhật";
  return row.fileName;
}

export const isRestorable = (row: BackupRecord) => row.status === "success" && row.operation !== "restore";

/** The day heading, e.g. "Thứ Tư, 16/12/2026", from a "%Y-%m-%d" date read at noon. */
export function dayHeading(today: string): string {
  const date = new Date(`${today}T12:00:00`);
  if (Number.isNaN(date.getTime())) return today;
  return new Intl.DateTimeFormat("vi-VN", { weekday: "long", day: "2-digit", month: "2-digit", year: "numeric" }).format(date);
}

export const RESTORE_CONFIRMATION = "PHỤC HỒI";
