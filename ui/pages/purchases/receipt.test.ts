import { describe, expect, it } from "vitest";
import type { PurchaseProduct } from "../../shell/records";
import {
  addProduct, buildProductIndex, canSubmit, createHitFinder, effectiveSelection, findHits, lineTotal, moveSelection,
  productForEnter, receiptTotals, stepQuantity, type ReceiptLine,
} from "./receipt";

const product = (id: number, name: string, code: string, barcode = "", latestCost = 1000): PurchaseProduct => ({
  id, name, code, barcode, latestCost, stock: 5, unit: "Chai", status: "active", emoji: "", coverImageId: null,
});

const catalogue = [
  product(1, "Nước suối Lavie 500ml", "SP000001", "8934588012345"),
  product(2, "Nước ngọt Cola", "SP000002", "8934588099999"),
  product(3, "Đường cát trắng", "SP000003", "", 0),
  product(4, "Bánh quy bơ", "BQ01", "SP000003X"),
];
const index = buildProductIndex(catalogue);

describe("lines", () => {
  it("a second add raises the line; a new line takes the latest cost", () => {
    let lines = addProduct([], catalogue[0]);
    lines = addProduct(lines, catalogue[2]);
    lines = addProduct(lines, catalogue[0]);
    expect(lines).toEqual([
      { productId: 1, quantity: 2, unitCost: 1000 },
      { productId: 3, quantity: 1, unitCost: 0 },
    ]);
  });

  it.each<[string, ReceiptLine[], { total: number | null; totalQuantity: number; invalidCount: number }]>([
    ["empty", [], { total: 0, totalQuantity: 0, invalidCount: 0 }],
    ["valid", [{ productId: 1, quantity: 3, unitCost: 1500 }, { productId: 2, quantity: 2, unitCost: 250 }],
      { total: 5000, totalQuantity: 5, invalidCount: 0 }],
    ["no cost", [{ productId: 1, quantity: 3, unitCost: 1500 }, { productId: 3, quantity: 1, unitCost: 0 }],
      { total: null, totalQuantity: 4, invalidCount: 1 }],
    ["quantity 0 and no cost", [{ productId: 1, quantity: 0, unitCost: 1500 }, { productId: 3, quantity: 1, unitCost: 0 }],
      { total: null, totalQuantity: 1, invalidCount: 2 }],
  ])("totals: %s", (_label, lines, expected) => {
    expect(receiptTotals(lines)).toEqual(expected);
  });

  it.each<[string, ReceiptLine[], string, boolean, boolean]>([
    ["valid", [{ productId: 1, quantity: 1, unitCost: 1 }], "2026-12-16", false, true],
    ["no lines", [], "2026-12-16", false, false],
    ["an invalid line", [{ productId: 1, quantity: 1, unitCost: 0 }], "2026-12-16", false, false],
    ["no date", [{ productId: 1, quantity: 1, unitCost: 1 }], "", false, false],
    ["submitting", [{ productId: 1, quantity: 1, unitCost: 1 }], "2026-12-16", true, false],
  ])("can submit: %s", (_label, lines, date, submitting, expected) => {
    expect(canSubmit(lines, date, submitting)).toBe(expected);
  });

  it("a line total only for a valid line", () => {
    expect(lineTotal({ productId: 1, quantity: 4, unitCost: 2500 })).toBe(10000);
    expect(lineTotal({ productId: 1, quantity: 0, unitCost: 2500 })).toBeNull();
  });

  it("the minus key stops at 0", () => {
    const lines = [{ productId: 1, quantity: 1, unitCost: 5 }];
    const once = stepQuantity(lines, 1, -1);
    expect(once[0].quantity).toBe(0);
    expect(stepQuantity(once, 1, -1)[0].quantity).toBe(0);
    expect(stepQuantity(once, 1, 1)[0].quantity).toBe(1);
  });
});

describe("search and Enter", () => {
  it.each<[string, string, number | null]>([
    ["exact barcode", " 8934588012345 ", 1],
    ["code in another case", "sp000002", 2],
    ["code wins over a barcode that only contains it", "SP000003", 3],
    ["several hits, no exact code", "nước", null],
    ["exactly one hit", "cola", 2],
    ["Vietnamese capitals", "ĐƯỜNG", 3],
    ["blanks", "   ", null],
    ["nothing found", "xyz", null],
  ])("Enter with %s", (_label, text, expected) => {
    expect(productForEnter(index, text)?.id ?? null).toBe(expected);
  });

  it("blanks list the first products; at most six are shown", () => {
    expect(findHits(index, "  ").shown.map((p) => p.id)).toEqual([1, 2, 3, 4]);
    const many = buildProductIndex(Array.from({ length: 10 }, (_, i) => product(i + 1, `Kẹo ${i}`, `K${i}`)));
    expect(findHits(many, "kẹo")).toMatchObject({ total: 10 });
    expect(findHits(many, "kẹo").shown).toHaveLength(6);
  });
});

describe("hits while typing", () => {
  it("narrowing and widening the key give the same hits as a fresh search", () => {
    const many = buildProductIndex(Array.from({ length: 40 }, (_, i) => product(i + 1, `Kẹo số ${i}`, `K${i}`)));
    const find = createHitFinder(many);
    for (const typed of ["k", "kẹ", "kẹo số 1", "kẹo số 12", "kẹo số 1", "", "3", "số 3"]) {
      expect(find(typed)).toEqual(findHits(many, typed));
    }
  });
});

describe("selected line", () => {
  const lines = [1, 2, 3].map((productId) => ({ productId, quantity: 1, unitCost: 1 }));
  it.each<[string, ReceiptLine[], number | null, number | null]>([
    ["none chosen: the first", lines, null, 1],
    ["the chosen one", lines, 2, 2],
    ["the chosen one was removed: the first", lines, 9, 1],
    ["no lines: none", [], 2, null],
  ])("%s", (_label, given, selected, expected) => {
    expect(effectiveSelection(given, selected)).toBe(expected);
  });

  it("up and down stop at the ends", () => {
    expect(moveSelection(lines, 1, -1)).toBe(1);
    expect(moveSelection(lines, 1, 1)).toBe(2);
    expect(moveSelection(lines, 3, 1)).toBe(3);
    expect(moveSelection(lines, null, 1)).toBe(2);
    expect(moveSelection([], null, 1)).toBeNull();
  });
});
