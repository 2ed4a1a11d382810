// The full backup list's filters and labels.
import type { BackupRecord } from "../../../shell/records";

export type StatusFilter = "all" | "success" | "failed";

export const STATUS_FILTERS: readonly { value: StatusFilter; label: string }[] = [
  { value: "all", label: "Tất cả" },
  { value: "success", label: "Thành công" },
  { value: "failed", label: "Thất bại" },
];

export function filterBackups(rows: readonly BackupRecord[], status: StatusFilter, search: string): BackupRecord[] {
  const needle = search.trim().toLocaleLowerCase("vi-VN");
  return rows.filter(
    (row) =>
      (status === "all" || row.status === status) &&
      (needle === "" ||
        row.location.toLocaleLowerCase("vi-VN").includes(needle) ||
        row.fileName.toLocaleLowerCase("vi-VN").includes(needle)),
  );
}

/** Successful rows of the whole list, whatever the filters show. */
export const successCount = (rows: readonly BackupRecord[]) => rows.filter((row) => row.status === "success").length;

export function settingsOperationLabel(operation: string): string {
  if (operation === "restore") return "Phục hồi dữ liệu";
  if (operation === "safety_backup") return "Bản an toàn trước phục hồi";
  if (operation === "before_update") return "Bản an toàn trước cập nhật";
  return "Sao lưu thủ công";
}
