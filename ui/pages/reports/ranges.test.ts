import { describe, expect, it } from "vitest";
import { quickRange, rangeError, type RangeKind } from "./ranges";

describe("quick ranges", () => {
  it.each<[string, RangeKind, Date, { from: string; to: string } | null]>([
    ["yesterday", "yesterday", new Date(2026, 11, 16, 9), { from: "2026-12-15", to: "2026-12-15" }],
    ["yesterday across a year", "yesterday", new Date(2027, 0, 1, 0, 5), { from: "2026-12-31", to: "2026-12-31" }],
    ["last 7 days across a month", "last7", new Date(2026, 2, 3, 23, 59), { from: "2026-02-25", to: "2026-03-03" }],
    ["last 7 days in a leap February", "last7", new Date(2028, 2, 2, 8), { from: "2028-02-25", to: "2028-03-02" }],
    ["this month", "thisMonth", new Date(2026, 11, 16, 18), { from: "2026-12-01", to: "2026-12-16" }],
    ["this month on its first day", "thisMonth", new Date(2026, 10, 1, 0, 1), { from: "2026-11-01", to: "2026-11-01" }],
    ["custom keeps the fields", "custom", new Date(2026, 11, 16), null],
  ])("%s", (_name, kind, now, expected) => {
    expect(quickRange(kind, now)).toEqual(expected);
  });

  it.each([
    ["", "2026-12-16", "Vui lòng chọn đủ Từ ngày và Đến ngày."],
    ["2026-12-16", "", "Vui lòng chọn đủ Từ ngày và Đến ngày."],
    ["2026-12-17", "2026-12-16", "Từ ngày không được sau Đến ngày."],
    ["2026-12-16", "2026-12-16", ""],
  ])("from %j to %j: %j", (from, to, expected) => {
    expect(rangeError(from, to)).toBe(expected);
  });
});
