import { describe, expect, it } from "vitest";
import type { AppSettings, BackupRecord } from "../../shell/records";
import { statusRows, type StatusInputs } from "./statusRows";

const settings = { printerName: "" } as AppSettings;
const base: StatusInputs = { version: "0.1.5", phase: "idle", targetVersion: "", online: true, settings: null, latestBackup: null };
const backup = (over: Partial<BackupRecord>): BackupRecord => ({
  id: 1, fileName: "a.db", location: "/b/a.db", status: "success", operation: "backup", errorMessage: "",
  createdAt: "2026-12-16 09:30:00", ...over,
});
const row = (inputs: Partial<StatusInputs>, index: number) => {
  const r = statusRows({ ...base, ...inputs })[index];
  return [r.value, r.note, r.tone];
};

describe("workspace status rows", () => {
  it.each<[string, Partial<StatusInputs>, number, string[]]>([
    ["version in use", {}, 0, ["0.1.5", "Đang sử dụng", "success"]],
    ["a download running", { phase: "downloading", targetVersion: "0.2.0" }, 0, ["0.1.5", "Có bản mới v0.2.0", "success"]],
    ["a known version while checking again", { phase: "checking", targetVersion: "0.2.0" }, 0, ["0.1.5", "Đang sử dụng", "success"]],
    ["offline", { online: false }, 1, ["Không kết nối", "Có thể làm việc offline", "danger"]],
    ["settings loading", {}, 2, ["Đang kiểm tra", "Đang tải thiết lập", "neutral"]],
    ["settings read", { settings }, 2, ["Hoạt động bình thường", "Đã đọc từ máy này", "success"]],
    ["no backup", {}, 3, ["Chưa có bản sao lưu", "Tạo bản sao lưu trong Cài đặt", "neutral"]],
    ["a backup", { latestBackup: backup({}) }, 3, ["16/12/2026 09:30", "Tệp sao lưu nội bộ", "success"]],
    ["a safety copy", { latestBackup: backup({ operation: "safety_backup" }) }, 3, ["16/12/2026 09:30", "Bản an toàn trước phục hồi", "success"]],
    ["a failure", { latestBackup: backup({ status: "failed", errorMessage: "Ổ đĩa đầy" }) }, 3, ["Lần gần nhất thất bại", "Ổ đĩa đầy", "danger"]],
    ["a failure without text", { latestBackup: backup({ status: "failed" }) }, 3, ["Lần gần nhất thất bại", "Cần kiểm tra lại", "danger"]],
    ["printer loading", {}, 4, ["Đang kiểm tra", "Cài đặt máy in trong Cài đặt", "neutral"]],
    ["no printer", { settings }, 4, ["Chưa cấu hình", "Cài đặt máy in trong Cài đặt", "neutral"]],
    ["a printer", { settings: { printerName: "XP-80" } as AppSettings }, 4, ["XP-80", "XP-80", "success"]],
  ])("%s", (_name, inputs, index, expected) => {
    expect(row(inputs, index)).toEqual(expected);
  });
});
