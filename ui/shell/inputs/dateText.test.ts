import { describe, expect, it } from "vitest";
import { backspaceOverSeparator, dateValueOf, formatDateText, maskDateText, monthWeeks, overtypeDigit, shiftMonth } from "./dateText";

describe("maskDateText", () => {
  // typed text, whether it was typed (not deleted), the text shown
  it.each([
    ["0", true, "0"],
    ["01", true, "01/"],
    ["01112026", true, "01/11/2026"],
    ["011120261", true, "01/11/2026"],
    ["5", true, "05/"],
    ["512", true, "05/12/"],
    ["1/", true, "1/"],
    ["1/1/2026", true, "1/1/2026"],
    ["1.2 2026", true, "1/02/2026"],
    ["01//", true, "01/"],
    ["12a3", true, "12/03/"],
    ["1212", true, "12/12/"],
    // Deleting: only a "/" still at the end stays.
    ["01", false, "01"],
    ["01/", false, "01/"],
    ["01/1", false, "01/1"],
    ["0/11/2026", false, "0/11/2026"],
    ["", false, ""],
  ])("%j typed=%s shows %j", (text, typing, shown) => {
    expect(maskDateText(text, typing)).toBe(shown);
  });
});

describe("dateValueOf and formatDateText", () => {
  it.each([
    ["01/11/2026", "2026-11-01"],
    ["1/2/2026", "2026-02-01"],
    ["29/02/2024", "2024-02-29"],
    ["29/02/2025", ""],
    ["29/02/2100", ""],
    ["29/02/2000", "2000-02-29"],
    ["31/04/2026", ""],
    ["00/12/2026", ""],
    ["12/13/2026", ""],
    ["01/11/", ""],
    ["01/11/202", ""],
    ["", ""],
  ])("%j names %j", (text, value) => {
    expect(dateValueOf(text)).toBe(value);
  });

  it.each([
    ["2026-12-16", "16/12/2026"],
    ["2026-02-30", ""],
    ["16/12/2026", ""],
    ["", ""],
  ])("%j is shown %j", (value, text) => {
    expect(formatDateText(value)).toBe(text);
  });
});

describe("editing a complete date in place", () => {
  it.each([
    // text, caret, digit, text after, caret after
    ["16/12/2026", 0, "2", "26/12/2026", 1],
    ["16/12/2026", 1, "5", "15/12/2026", 3],
    ["16/12/2026", 2, "0", "16/02/2026", 4],
    ["16/12/2026", 3, "0", "16/02/2026", 4],
    ["16/12/2026", 0, "4", "04/12/2026", 3],
    ["16/12/2026", 3, "5", "16/05/2026", 6],
    ["16/12/2026", 9, "7", "16/12/2027", 10],
  ])("%j at %d typing %s gives %j", (text, caret, digit, after, afterCaret) => {
    expect(overtypeDigit(text, caret, digit)).toEqual({ text: after, caret: afterCaret });
  });

  it("leaves an incomplete text and the end of a complete one to the browser", () => {
    expect(overtypeDigit("16/12/202", 0, "1")).toBeNull();
    expect(overtypeDigit("16/12/2026", 10, "1")).toBeNull();
    expect(overtypeDigit("16/12/2026", 0, "a")).toBeNull();
  });

  it("Backspace after a / inside the text takes the digit before it", () => {
    expect(backspaceOverSeparator("16/12/2026", 3)).toEqual({ text: "1/12/2026", caret: 1 });
    expect(backspaceOverSeparator("16/12/2026", 6)).toEqual({ text: "16/1/2026", caret: 4 });
    // At the end, or after a digit, the key works as usual.
    expect(backspaceOverSeparator("16/", 3)).toBeNull();
    expect(backspaceOverSeparator("16/12/2026", 2)).toBeNull();
  });
});

describe("the month calendar", () => {
  it("starts its weeks on Monday", () => {
    // 1 December 2026 is a Tuesday; the 31st a Thursday.
    const weeks = monthWeeks(2026, 12);
    expect(weeks[0].map((d) => d?.day ?? null)).toEqual([null, 1, 2, 3, 4, 5, 6]);
    expect(weeks.at(-1)!.map((d) => d?.day ?? null)).toEqual([28, 29, 30, 31, null, null, null]);
    expect(weeks[0][1]!.value).toBe("2026-12-01");
    // February 2027 begins on a Monday and fills four weeks.
    expect(monthWeeks(2027, 2)).toHaveLength(4);
  });

  it.each([
    [2026, 12, 1, [2027, 1]],
    [2026, 1, -1, [2025, 12]],
    [2026, 6, 0, [2026, 6]],
  ])("%d-%d moved by %d is %j", (year, month, by, expected) => {
    expect(shiftMonth(year, month, by)).toEqual(expected);
  });
});
