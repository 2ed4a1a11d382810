import { describe, expect, it } from "vitest";
import type { BackupRecord } from "../../shell/records";
import { backupCardState } from "./backupCard";

const row = (over: Partial<BackupRecord>): BackupRecord => ({
  id: 1,
  fileName: "velm-backup.db",
  location: "/data/backups/velm-backup.db",
  status: "success",
  operation: "backup",
  errorMessage: "",
  createdAt: "2026-12-09 12:00:00",
  ...over,
});

const now = new Date("2026-12-16T12:00:00");

describe("backup card state", () => {
  it.each<[string, BackupRecord | null, string, string, string]>([
    ["no row", null, "warning", "Chưa có bản sao lưu", "Hãy sao lưu để bảo vệ dữ liệu cửa hàng."],
    ["failed with text", row({ status: "failed", errorMessage: "Ổ đĩa đầy" }), "danger", "Lần sao lưu gần nhất thất bại", "Ổ đĩa đầy"],
    ["failed without text", row({ status: "failed" }), "danger", "Lần sao lưu gần nhất thất bại", "Vui lòng thử sao lưu lại."],
    ["exactly 7 days", row({}), "warning", "Đã 7 ngày chưa sao lưu", "Bản gần nhất: 09/12/2026 12:00"],
    ["6 days 23 hours", row({ createdAt: "2026-12-09 12:59:00" }), "safe", "Dữ liệu đã có bản sao lưu", "Gần nhất: 09/12/2026 12:59"],
    ["30 days", row({ createdAt: "2026-11-16T12:00:00.000" }), "warning", "Đã 30 ngày chưa sao lưu", "Bản gần nhất: 16/11/2026 12:00"],
    ["a restore row counts as a backup", row({ operation: "restore", createdAt: "2026-12-16 11:00:00" }), "safe", "Dữ liệu đã có bản sao lưu", "Gần nhất: 16/12/2026 11:00"],
  ])("%s", (_name, latest, tone, title, detail) => {
    expect(backupCardState(latest, now)).toEqual({ tone, title, detail });
  });
});
