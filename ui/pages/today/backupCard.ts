// What the Today page's backup card says about the newest history row.
import type { BackupRecord } from "../../shell/records";
import { formatDateTime, readTimestamp } from "../common/format";

export type CardTone = "warning" | "danger" | "safe";

export interface BackupCardState {
  tone: CardTone;
  title: string;
  detail: string;
}

const DAY_MS = 86_400_000;

/** Whole days since the time stamp; 0 when it cannot be read. */
export function backupAgeInDays(createdAt: string, now: Date): number {
  const created = readTimestamp(createdAt);
  if (!created) return 0;
  return Math.floor((now.getTime() - created.getTime()) / DAY_MS);
}

export function backupCardState(latest: BackupRecord | null, now: Date): BackupCardState {
  if (!latest) return { tone: "warning", title: "Chưa có bản sao lưu", detail: "Hãy sao lưu để bảo vệ dữ liệu cửa hàng." };
  if (latest.status === "failed")
    return {
      tone: "danger",
      title: "Lần sao lưu gần nhất thất bại",
      detail: latest.errorMessage || "Vui lòng thử sao lưu lại.",
    };
  const days = backupAgeInDays(latest.createdAt, now);
  const when = formatDateTime(latest.createdAt);
  if (days >= 7) return { tone: "warning", title: `Đã ${days} ngày chưa sao lưu`, detail: `Bản gần nhất: ${when}` };
  return { tone: "safe", title: "Dữ liệu đã có bản sao lưu", detail: `Gần nhất: ${when}` };
}
