// The Workspace page's status list: five rows of label, value, note and tone.
import type { AppSettings, BackupRecord } from "../../shell/records";
import type { UpdatePhase } from "../../shell/update/updateStore";
import { formatDateTime } from "../common/format";

export type StatusTone = "success" | "danger" | "neutral";

export interface StatusRow {
  label: string;
  value: string;
  note: string;
  tone: StatusTone;
}

export interface StatusInputs {
  version: string;
  phase: UpdatePhase;
  targetVersion: string;
  online: boolean;
  settings: AppSettings | null;
  latestBackup: BackupRecord | null;
}

export function backupOperationLabel(operation: string): string {
  if (operation === "restore") return "Phục hồi dữ liệu";
  if (operation === "safety_backup") return "Bản an toàn trước phục hồi";
  if (operation === "before_update") return "Bản an toàn trước cập nhật";
  return "Tệp sao lưu nội bộ";
}

function backupRow(latest: BackupRecord | null): StatusRow {
  const label = "Lần sao lưu gần nhất";
  if (!latest) return { label, value: "Chưa có bản sao lưu", note: "Tạo bản sao lưu trong Cài đặt", tone: "neutral" };
  if (latest.status === "failed")
    return { label, value: "Lần gần nhất thất bại", note: latest.errorMessage || "Cần kiểm tra lại", tone: "danger" };
  return { label, value: formatDateTime(latest.createdAt), note: backupOperationLabel(latest.operation), tone: "success" };
}

export function statusRows(inputs: StatusInputs): StatusRow[] {
  const newer = inputs.targetVersion !== "" && ["available", "downloading", "ready"].includes(inputs.phase);
  const printer = inputs.settings?.printerName ?? "";
  return [
    {
      label: "Phiên bản ứng dụng",
      value: inputs.version,
      note: newer ? `Có bản mới v${inputs.targetVersion}` : "Đang sử dụng",
      tone: "success",
    },
    inputs.online
      ? { label: "Internet", value: "Đã kết nối", note: "Có thể đồng bộ dữ liệu", tone: "success" }
      : { label: "Internet", value: "Không kết nối", note: "Có thể làm việc offline", tone: "danger" },
    inputs.settings
      ? { label: "Dữ liệu cửa hàng", value: "Hoạt động bình thường", note: "Đã đọc từ máy này", tone: "success" }
      : { label: "Dữ liệu cửa hàng", value: "Đang kiểm tra", note: "Đang tải thiết lập", tone: "neutral" },
    backupRow(inputs.latestBackup),
    {
      label: "Máy in hóa đơn",
      value: inputs.settings ? printer || "Chưa cấu hình" : "Đang kiểm tra",
      note: printer || "Cài đặt máy in trong Cài đặt",
      tone: printer ? "success" : "neutral",
    },
  ];
}
