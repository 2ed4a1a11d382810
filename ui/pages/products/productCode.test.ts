import { describe, expect, it } from "vitest";
import { CODE_PENDING_TEXT, codePrefix, previewProductCode, shownCode } from "./productCode";

describe("codePrefix", () => {
  it.each([
    ["Nước suối 500ml", "NS500M"],
    ["Bánh mì 2 trứng", "BM2T"],
    ["Đồ chơi", "DC"],
    ["123456789012345", "123456789012"],
    ["!!!", "HH"],
    ["   ", "HH"],
    ["Чай", "HH"],
    ["a1b22c", "A1B22C"],
  ])("%s gives %s", (name, prefix) => {
    expect(codePrefix(name)).toBe(prefix);
  });
});

describe("previewProductCode", () => {
  it.each([
    ["the first free number", "Đồ chơi", [], "DC-1"],
    ["the next number when 1 is taken", "Đồ chơi", ["DC-1"], "DC-2"],
    ["the lowest free number", "Đồ chơi", ["DC-1", "DC-3"], "DC-2"],
    ["HH for a name without letters or digits", "***", ["HH-1"], "HH-2"],
  ])("%s", (_label, name, taken, code) => {
    expect(previewProductCode(name, new Set(taken))).toBe(code);
  });
});

describe("shownCode", () => {
  it.each([
    ["edit shows the stored code", "edit" as const, "Bất kỳ", "ABC-7", "ABC-7"],
    ["create with an empty name", "create" as const, "", "", CODE_PENDING_TEXT],
    ["create with blanks only previews HH", "create" as const, "  ", "", "HH-1"],
    ["create previews the typed name", "create" as const, "Gạo", "", "G-1"],
  ])("%s", (_label, view, name, stored, text) => {
    expect(shownCode(view, name, stored, new Set())).toBe(text);
  });
});
