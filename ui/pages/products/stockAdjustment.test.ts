import { describe, expect, it } from "vitest";
import { expectedChange, stockAdjustment, stockMessages } from "./stockAdjustment";

describe("stockAdjustment", () => {
  it.each([
    ["a negative count", -1, "Kiểm kho", { error: stockMessages.negative }],
    ["a reason of blanks", 5, "   ", { error: stockMessages.reasonRequired }],
    // The program refuses reasons under 3 characters with its own text.
    ["a two-letter reason reaches the program", 5, " ab ", { input: { productId: 7, actualStock: 5, reason: "ab" } }],
    ["zero is a count", 0, "Hư hỏng", { input: { productId: 7, actualStock: 0, reason: "Hư hỏng" } }],
  ])("%s", (_label, counted, reason, expected) => {
    expect(stockAdjustment(7, counted, reason)).toEqual(expected);
  });
});

describe("expectedChange", () => {
  it.each([
    [12, 10, "Hộp", "+2 hộp", false],
    [7, 10, "Gói", "-3 gói", true],
    [10, 10, "Chai", "0 chai", false],
    [2010, 10, "Lon", "+2.000 lon", false],
  ])("counting %d over %d %s shows %s", (counted, current, unit, text, negative) => {
    expect(expectedChange(counted, current, unit)).toEqual({ text, negative });
  });
});
