import { describe, expect, it } from "vitest";
import type { BackupRecord } from "../../../shell/records";
import { filterBackups, successCount, type StatusFilter } from "./backupList";

const row = (id: number, fileName: string, over: Partial<BackupRecord> = {}): BackupRecord => ({
  id,
  fileName,
  location: `/home/chi-hoa/VELM/Sao Lưu/${fileName}`,
  status: "success",
  operation: "backup",
  errorMessage: "",
  createdAt: "2026-12-16 10:00:00",
  ...over,
});

const rows = [
  row(5, "velm-backup-20261216-100000.sqlite3"),
  row(4, "velm-safety-20261215-090000.sqlite3", { operation: "safety_backup" }),
  row(3, "velm-backup-20261214-080000.sqlite3", { status: "failed", errorMessage: "Ổ đĩa đầy" }),
  row(2, "velm-backup-20261213-080000.sqlite3", { operation: "restore" }),
];

describe("backup list filters", () => {
  it.each<[string, StatusFilter, string, number[]]>([
    ["everything", "all", "", [5, 4, 3, 2]],
    ["blank search", "all", "   ", [5, 4, 3, 2]],
    ["successes", "success", "", [5, 4, 2]],
    ["failures", "failed", "", [3]],
    ["file-name prefix", "all", "velm-backup", [5, 3, 2]],
    ["folder part, any case", "all", "sao lưu", [5, 4, 3, 2]],
    ["upper-case Vietnamese", "all", "SAO LƯU", [5, 4, 3, 2]],
    ["prefix and status together", "success", "backup-2026121", [5, 2]],
    ["no match", "all", "usb", []],
  ])("%s", (_name, status, search, ids) => {
    expect(filterBackups(rows, status, search).map((r) => r.id)).toEqual(ids);
  });

  it("counts successes of the whole list, not of the filtered rows", () => {
    expect(successCount(rows)).toBe(3);
    expect(filterBackups(rows, "failed", "").length).toBe(1);
  });
});
