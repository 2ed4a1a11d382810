import { describe, expect, it } from "vitest";
import { addProduct, listedLines, moveSelection, orderTotal, setQuantity, shownSelection } from "./cart";
import { newOpenOrder } from "./openOrders";
import type { SaleProduct } from "./records";

const product = (id: number, stock: number, salePrice = 10_000): SaleProduct => ({
  id, name: `Hàng ${id}`, code: `SP${id}`, barcode: "", salePrice, stock, unit: "chai", emoji: "📦", coverImageId: null,
});

describe("adding to the cart", () => {
  it.each([
    ["a new line", [], product(1, 5), { ok: true, items: [{ productId: 1, quantity: 1, unitPrice: 10_000 }] }],
    ["one more", [{ productId: 1, quantity: 2, unitPrice: 9_000 }], product(1, 5), { ok: true, items: [{ productId: 1, quantity: 3, unitPrice: 9_000 }] }],
    ["no stock", [], product(1, 0), { ok: false, error: "Hàng 1 đã hết hàng." }],
    ["the whole stock already", [{ productId: 1, quantity: 5, unitPrice: 1 }], product(1, 5), { ok: false, error: "Hàng 1 chỉ còn 5 chai." }],
  ])("%s", (_label, items, p, expected) => {
    expect(addProduct(items, p)).toEqual(expected);
  });

  it.each([
    [0, { ok: true, items: [] }],
    [-1, { ok: true, items: [] }],
    [4, { ok: true, items: [{ productId: 1, quantity: 4, unitPrice: 1 }] }],
    [6, { ok: false, error: "Hàng 1 chỉ còn 5 chai." }],
  ])("setting quantity %d", (quantity, expected) => {
    expect(setQuantity([{ productId: 1, quantity: 2, unitPrice: 1 }], product(1, 5), quantity)).toEqual(expected);
  });
});

describe("lines and total", () => {
  it("a line of a stopped product is not listed but counts in the total", () => {
    const order = { ...newOpenOrder(1, "a"), items: [
      { productId: 1, quantity: 2, unitPrice: 15_000 },
      { productId: 9, quantity: 1, unitPrice: 7_000 },
    ] };
    const listed = listedLines(order.items, new Map([[1, product(1, 5)]]));
    expect(listed.map((l) => l.product.id)).toEqual([1]);
    expect(orderTotal(order)).toBe(37_000);
  });

  it.each([
    [null, "next", 1], [1, "next", 2], [3, "next", 3], [1, "previous", 1], [2, "first", 1], [1, "last", 3],
  ] as const)("selection %s %s gives %s", (from, key, to) => {
    expect(moveSelection([1, 2, 3], from, key)).toBe(to);
  });

  it("the shown selection falls back to the first listed line", () => {
    expect(shownSelection([4, 5], 9)).toBe(4);
    expect(shownSelection([], 9)).toBeNull();
  });
});
