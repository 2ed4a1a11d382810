import { describe, expect, it } from "vitest";
import {
  caretForDigitsRight,
  digitsRightOf,
  formatNumber,
  messages,
  parsePastedAmount,
  parseTypedAmount,
  readAmountInWords,
  separatorJump,
  trailingCurrencyMark,
  type ParseResult,
} from "./amount";

const value = (v: number): ParseResult => ({ status: "value", value: v });
const error = (message: string): ParseResult => ({ status: "error", message });
const empty: ParseResult = { status: "empty" };

describe("formatNumber", () => {
  it.each([
    [0, "0"], [999, "999"], [1000, "1.000"], [120500, "120.500"], [1234567, "1.234.567"],
    [-1500, "-1.500"], [1499.6, "1.500"], [9007199254740991, "9.007.199.254.740.991"],
  ])("%d is written %s", (n, text) => {
    expect(formatNumber(n)).toBe(text);
  });
});

describe("parseTypedAmount", () => {
  it.each<[string, ParseResult]>([
    ["", empty], ["   ", empty], [" . ", empty],
    ["120500", value(120500)], ["120.500", value(120500)], ["1.2.3", value(123)], ["1 234", value(1234)],
    ["007", value(7)], ["120đ", value(120)], ["120 vnd", value(120)], ["120 VND ", value(120)],
    ["120 ₫", value(120)], ["120Đ", value(120)], ["1.234\u00a0567", value(1234567)],
    ["12a", error(messages.typedCharacter)], ["-5", error(messages.typedCharacter)], ["1,5", error(messages.typedCharacter)],
    ["12đ3", error(messages.typedCurrency)], ["₫120", error(messages.typedCurrency)], ["12 đđ", error(messages.typedCurrency)],
    ["120v", error(messages.typedCurrency)],
    ["9007199254740991", value(9007199254740991)], ["9007199254740992", error(messages.typedTooLarge)],
    ["00009007199254740991", value(9007199254740991)],
  ])("%j", (text, result) => {
    expect(parseTypedAmount(text)).toEqual(result);
  });
});

describe("parsePastedAmount", () => {
  it.each<[string, ParseResult]>([
    ["120.500 ₫", value(120500)], ["120 500", value(120500)], ["120500vnd", value(120500)],
    ["1.234 567", value(1234567)], ["  42  ", value(42)], ["1\u00a0000", value(1000)], ["", empty], ["  ", empty],
    ["120,500", error(messages.pastedFormat)], ["12.50", error(messages.pastedFormat)], ["-5", error(messages.pastedFormat)],
    ["1234.567", error(messages.pastedFormat)], [".500", error(messages.pastedFormat)], ["₫", error(messages.pastedFormat)],
    ["1..000", error(messages.pastedFormat)], ["12đ3", error(messages.pastedFormat)],
    ["9.007.199.254.740.992", error(messages.pastedTooLarge)],
  ])("%j", (text, result) => {
    expect(parsePastedAmount(text)).toEqual(result);
  });
});

// White space is the Unicode White_Space property: U+0085 is white space,
// U+FEFF (the byte order mark some copies carry) is not.
describe("white space", () => {
  it.each<[string, ParseResult]>([
    ["1\u0085000", value(1000)], ["\u0085120\u0085", value(120)], ["1\u3000234\u2028", value(1234)],
    ["120\u0085vnd", value(120)], ["\u0085\u2029", empty],
    ["1\ufeff000", error(messages.typedCharacter)], ["\ufeff", error(messages.typedCharacter)],
    ["1\u200b000", error(messages.typedCharacter)],
  ])("typed %j", (text, result) => {
    expect(parseTypedAmount(text)).toEqual(result);
  });

  it.each<[string, ParseResult]>([
    ["\u0085120.500\u0085", value(120500)], ["120.500\u0085₫\u2028", value(120500)], ["\u0085", empty],
    ["\ufeff120.500", error(messages.pastedFormat)], ["120.500\ufeff", error(messages.pastedFormat)],
    ["1\u0085000", error(messages.pastedFormat)],
  ])("pasted %j", (text, result) => {
    expect(parsePastedAmount(text)).toEqual(result);
  });

  it("U+0085 is a separator for Backspace, U+FEFF is not", () => {
    expect(separatorJump("1\u0085234", 2, 2, "Backspace")).toEqual({ text: "\u0085234", caret: 0 });
    expect(separatorJump("1\ufeff234", 2, 2, "Backspace")).toBeNull();
  });
});

describe("trailingCurrencyMark", () => {
  it.each([
    ["12đ", "đ"], ["120 vnd", " vnd"], ["120VND ", "VND "], ["1.200\u0085₫", "\u0085₫"], ["12", ""], ["12đ3", ""], ["đ", "đ"],
  ])("%j ends with %j", (text, mark) => {
    expect(trailingCurrencyMark(text)).toBe(mark);
  });
});

describe("caret rule", () => {
  it("keeps the caret behind the digit just typed after regrouping", () => {
    // 1.234 with the caret after the 2; typing 5 gives 1.2534.
    const typed = "1.2534";
    const pending = digitsRightOf(typed, 4);
    expect(pending).toBe(2);
    const shown = formatNumber(12534); // "12.534"
    expect(caretForDigitsRight(shown, pending)).toBe(4); // after the 5
  });

  it.each([
    ["12.534", 0, 6], ["12.534", 3, 3], ["12.534", 5, 0], ["12.534", 9, 0], ["", 2, 0],
  ])("%j with %d digits to the right puts the caret at %d", (text, digits, caret) => {
    expect(caretForDigitsRight(text, digits)).toBe(caret);
  });
});

describe("separatorJump", () => {
  it.each<[string, string, number, number, "Backspace" | "Delete", { text: string; caret: number } | null]>([
    ["backspace after the dot removes the digit before it", "12.345", 3, 3, "Backspace", { text: "1.345", caret: 1 }],
    ["backspace after the dot of 1.234", "1.234", 2, 2, "Backspace", { text: ".234", caret: 0 }],
    ["delete before the dot removes the digit after it", "12.345", 2, 2, "Delete", { text: "12.45", caret: 2 }],
    ["backspace after a blank", "1 234", 2, 2, "Backspace", { text: " 234", caret: 0 }],
    ["backspace after a digit works as usual", "12.345", 2, 2, "Backspace", null],
    ["a selection works as usual", "12.345", 2, 4, "Backspace", null],
    ["no digit beyond the separator", ".345", 1, 1, "Backspace", null],
    ["delete at a trailing separator", "12 ", 2, 2, "Delete", null],
  ])("%s", (_label, text, start, end, key, result) => {
    expect(separatorJump(text, start, end, key)).toEqual(result);
  });

  it("the text it leaves parses to the expected value", () => {
    const jumped = separatorJump("1.234", 2, 2, "Backspace");
    expect(parseTypedAmount(jumped!.text)).toEqual(value(234));
  });
});

describe("readAmountInWords", () => {
  it.each([
    [1_000_000, "Một triệu đồng"],
    [1_000_005, "Một triệu không trăm linh năm đồng"],
    [1_000_010, "Một triệu không trăm mười đồng"],
    [1_250_000, "Một triệu hai trăm năm mươi nghìn đồng"],
    [2_005_000, "Hai triệu không trăm linh năm nghìn đồng"],
    [15_000_000, "Mười lăm triệu đồng"],
    [21_000_000, "Hai mươi mốt triệu đồng"],
    [24_000_000, "Hai mươi tư triệu đồng"],
    [104_000_000, "Một trăm linh bốn triệu đồng"],
    [3_000_500_000, "Ba tỷ năm trăm nghìn đồng"],
    [1_011_000_000_000, "Một nghìn tỷ không trăm mười một tỷ đồng"],
    [9_007_199_254_740_991, "Chín triệu tỷ không trăm linh bảy nghìn tỷ một trăm chín mươi chín tỷ hai trăm năm mươi tư triệu bảy trăm bốn mươi nghìn chín trăm chín mươi mốt đồng"],
    [0, "Không đồng"],
    [15, "Mười lăm đồng"],
  ])("%d", (n, words) => {
    expect(readAmountInWords(n)).toBe(words);
  });

  it.each([[-1], [1.5], [9007199254740992], [Number.NaN]])("%d has no reading", (n) => {
    expect(readAmountInWords(n)).toBe("");
  });
});
