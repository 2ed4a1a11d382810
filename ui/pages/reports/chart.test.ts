import { describe, expect, it } from "vitest";
import type { ReportDay } from "../../shell/records";
import { chartColumns, chartMinWidth, compactValue, visibleLabels } from "./chart";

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

describe("value labels", () => {
  const MILLION = 1_000_000;
  const labels = (revenues: number[], pitch: number) => {
    const columns = chartColumns(revenues.map((revenue, i) => day(`2026-12-${String(i + 1).padStart(2, "0")}`, revenue)));
    return visibleLabels(columns, pitch);
  };

  it("shows every label where the columns are wide enough", () => {
    expect(labels([19_700_000, 12_500_000, 0, 950, 10_000_000, 15_000_000, 11_000_000], 85)).toEqual(Array(7).fill(true));
    // Short values fit the narrowest columns (a chart is at least 42 px a day).
    expect(labels([950, 0, 12_000, 800, 0, 5_000], 42)).toEqual(Array(6).fill(true));
  });

  it("hides the smaller of two labels that would run into each other, never the peak", () => {
    // "19,7 Tr" beside "12,5 Tr" at 42 px a day: the report showed "19,7 Tr12,5 Tr".
    expect(labels([19_700_000, 12_500_000], 42)).toEqual([true, false]);
    expect(labels([12_500_000, 19_700_000, 12_400_000], 42)).toEqual([false, true, false]);
  });

  it("over a month of large days, no two shown labels are neighbours and none is hidden without cause", () => {
    const revenues = Array.from({ length: 31 }, (_, i) => (10 + ((i * 7) % 13)) * MILLION + i * 100_000);
    const shown = labels(revenues, 42);
    const peak = revenues.indexOf(Math.max(...revenues));
    expect(shown[peak]).toBe(true);
    shown.forEach((on, i) => {
      if (on) expect(shown[i + 1] ?? false).toBe(false);
      // A hidden label gave way to a larger neighbour that is shown.
      else expect([i - 1, i + 1].some((j) => shown[j] && revenues[j] >= revenues[i])).toBe(true);
    });
  });
});
