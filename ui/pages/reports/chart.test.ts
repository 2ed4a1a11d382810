import { describe, expect, it } from "vitest";
import type { ReportDay } from "../../shell/records";
import { chartColumns, chartMinWidth, compactValue } from "./chart";

const day = (date: string, revenue: number): ReportDay => ({
  date,
  revenue,
  orderCount: revenue > 0 ? 1 : 0,
  cashReceived: revenue,
  transferReceived: 0,
  debtSales: 0,
  estimatedProfit: 0,
  costComplete: true,
});

describe("chart scale", () => {
  it("scales to the largest day with floors of 7 % and 2 % for an empty day", () => {
    const columns = chartColumns([day("2026-12-14", 1_000_000), day("2026-12-15", 10_000), day("2026-12-16", 0), day("2026-12-17", 500_000)]);
    expect(columns.map((c) => c.height)).toEqual([100, 7, 2, 50]);
    expect(columns.map((c) => c.label)).toEqual(["14/12", "15/12", "16/12", "17/12"]);
    expect(columns[2].value).toBe("0");
    expect(columns[0].title).toBe("14/12/2026: 1.000.000 ₫");
  });

  it("a period without sales has only 2 % bars", () => {
    expect(chartColumns([day("2026-12-16", 0), day("2026-12-17", 0)]).map((c) => c.height)).toEqual([2, 2]);
  });

  it.each([
    [0, "0"],
    [950, "950"],
    [1_250_000, "1,3 Tr"],
    [12_000, "12 N"],
    [2_000_000_000, "2 T"],
  ])("compact %d is %j", (revenue, expected) => {
    expect(compactValue(revenue).replace(/\u00a0/g, " ")).toBe(expected);
  });

  it.each([
    [1, 460],
    [10, 460],
    [11, 462],
    [60, 2520],
  ])("%d days need %d px", (days, width) => {
    expect(chartMinWidth(days)).toBe(width);
  });
});
