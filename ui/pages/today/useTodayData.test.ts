import { describe, expect, it } from "vitest";
import type { BackupRecord } from "../../shell/records";
import { keepSelection } from "./useTodayData";

const row = (id: number, over: Partial<BackupRecord> = {}): BackupRecord => ({
  id,
  fileName: `b${id}.db`,
  location: `/b/b${id}.db`,
  status: "success",
  operation: "backup",
  errorMessage: "",
  createdAt: "2026-12-16 10:00:00",
  ...over,
});

describe("the backup selection after a reload", () => {
  const rows = [row(9, { operation: "restore" }), row(8, { status: "failed" }), row(7), row(6)];
  it.each<[string, number | null, BackupRecord[], number | null]>([
    ["kept while listed", 6, rows, 6],
    ["gone: the newest restorable row", 3, rows, 7],
    ["none yet: the newest restorable row", null, rows, 7],
    ["nothing restorable", null, [row(9, { operation: "restore" }), row(8, { status: "failed" })], null],
  ])("%s", (_name, selected, list, expected) => {
    expect(keepSelection(selected, list)).toBe(expected);
  });
});
