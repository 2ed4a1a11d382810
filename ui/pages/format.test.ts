import { describe, expect, it } from "vitest";
import { formatDate, formatDateTime, formatMoney, formatTimeOfDay } from "./format";

describe("end-of-day formats", () => {
  it.each([
    [formatMoney(1250000), "1.250.000 ₫"],
    [formatMoney(0), "0 ₫"],
    [formatTimeOfDay("2026-12-16T09:05:30.120"), "09:05"],
    [formatTimeOfDay("2026-12-16 21:40:00"), "21:40"],
    [formatTimeOfDay("không phải giờ"), "không phải giờ"],
    [formatDateTime("2026-12-16 08:03:00"), "16/12/2026 08:03"],
    [formatDateTime(""), "—"],
    [formatDateTime("hôm qua"), "hôm qua"],
    [formatDate("2026-02-01"), "01/02/2026"],
  ])("%s is %s", (shown, expected) => {
    expect(shown).toBe(expected);
  });
});
