import { describe, expect, it } from "vitest";
import { formatDate, formatDateTime, formatMoneyIn, formatTimeOfDay, readTimestamp, type MoneyUnit } from "./format";

// The page tests run in Asia/Ho_Chi_Minh (UTC+7), so a stamp read in the wrong
// zone is seven hours off.
const local = (y: number, m: number, d: number, h = 0, min = 0, s = 0, ms = 0) => new Date(y, m - 1, d, h, min, s, ms).getTime();
const utc = (y: number, m: number, d: number, h = 0, min = 0, s = 0, ms = 0) => Date.UTC(y, m - 1, d, h, min, s, ms);

describe("formatMoneyIn", () => {
  it.each<[number, MoneyUnit, string]>([
    [0, "đ", "0 đ"],
    [0, "₫", "0 ₫"],
    [120500, "đ", "120.500 đ"],
    [120500, "₫", "120.500 ₫"],
    [1000000, "đ", "1.000.000 đ"],
    [1000000, "₫", "1.000.000 ₫"],
    [1250000, "₫", "1.250.000 ₫"],
    // A report's profit can be below zero.
    [-15000, "₫", "-15.000 ₫"],
  ])("%d in %s is %s", (amount, unit, text) => expect(formatMoneyIn(amount, unit)).toBe(text));
});

describe("readTimestamp", () => {
  it.each<[string, string, number | null]>([
    ["local, with a T and fraction", "2026-12-16T09:05:30.120", local(2026, 12, 16, 9, 5, 30, 120)],
    ["local, with a blank", "2026-12-16 21:40:00", local(2026, 12, 16, 21, 40)],
    ["local, just after midnight", "2025-03-01 00:04:59", local(2025, 3, 1, 0, 4, 59)],
    ["UTC with a Z", "2026-12-16T14:05:09.000Z", utc(2026, 12, 16, 14, 5, 9)],
    ["UTC with a blank and a Z", "2026-12-16 23:30:00Z", utc(2026, 12, 16, 23, 30)],
    ["a bare date, at local noon", "2026-02-01", local(2026, 2, 1, 12)],
    ["empty", "", null],
    ["words", "không phải giờ", null],
    ["a bare number", "1", null],
    ["an impossible month", "2025-13-01 10:00:00", null],
    ["a date and garbage", "2026-99-99 garbage", null],
  ])("%s: %j", (_label, text, expected) => {
    expect(readTimestamp(text)?.getTime() ?? null).toBe(expected);
  });
});

describe("formatTimeOfDay", () => {
  it.each([
    ["2026-12-16T09:05:30.120", "09:05"],
    ["2026-12-16 21:40:00", "21:40"],
    ["2025-03-01T07:30:00.125", "07:30"],
    ["2025-03-01 00:04:59", "00:04"],
    ["2026-12-16T14:05:09.000Z", "21:05"],
    ["không phải giờ", "không phải giờ"],
    ["1", "1"],
    ["2025-13-01 10:00:00", "2025-13-01 10:00:00"],
    ["", ""],
  ])("%j is %j", (text, shown) => expect(formatTimeOfDay(text)).toBe(shown));
});

describe("formatDateTime", () => {
  it.each([
    ["2026-12-16 08:03:00", "16/12/2026 08:03"],
    ["2026-12-16T09:05:12.345", "16/12/2026 09:05"],
    ["2026-12-16T20:00:00.000Z", "17/12/2026 03:00"],
    ["", "—"],
    ["hôm qua", "hôm qua"],
  ])("%j is %j", (text, shown) => expect(formatDateTime(text)).toBe(shown));
});

describe("formatDate", () => {
  it.each([
    ["2026-02-01", "01/02/2026"],
    ["2026-12-16 23:59:00", "16/12/2026"],
    ["ngày mai", "ngày mai"],
  ])("%j is %j", (text, shown) => expect(formatDate(text)).toBe(shown));
});
