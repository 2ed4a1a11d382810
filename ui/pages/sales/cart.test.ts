import { describe, expect, it } from "vitest";
import { addProduct, listedLines, moveSelection, orderTotal, priceMax, quantityMax, setQuantity, shownSelection } from "./cart";
import { newOpenOrder } from "./openOrders";
import type { SaleProduct } from "./records";

const product = (id: number, stock: number, salePrice = 10_000): SaleProduct => ({
  id, name: `Hàng ${id}`, code: `SP${id}`, barcode: "", salePrice, stock, unit: "chai", emoji: "📦", coverImageId: null,
});

/** Lines of products 1001 onwards, none of them product 1. */
const lines = (count: number) => Array.from({ length: count }, (_, i) => ({ productId: 1001 + i, quantity: 1, unitPrice: 1_000 }));

describe("adding to the cart", () => {
  it.each([
    ["a new line", [], product(1, 5), { ok: true, items: [{ productId: 1, quantity: 1, unitPrice: 10_000 }] }],
    ["one more", [{ productId: 1, quantity: 2, unitPrice: 9_000 }], product(1, 5), { ok: true, items: [{ productId: 1, quantity: 3, unitPrice: 9_000 }] }],
    ["no stock", [], product(1, 0), { ok: false, error: "Hàng 1 đã hết hàng." }],
    ["the whole stock already", [{ productId: 1, quantity: 5, unitPrice: 1 }], product(1, 5), { ok: false, error: "Hàng 1 chỉ còn 5 chai." }],
    ["the 200th line", lines(199), product(1, 5), { ok: true, items: [...lines(199), { productId: 1, quantity: 1, unitPrice: 10_000 }] }],
    ["a 201st line", lines(200), product(1, 5), { ok: false, error: "Mỗi đơn được có tối đa 200 mặt hàng." }],
    ["one more of a line of a full order", [...lines(199), { productId: 1, quantity: 2, unitPrice: 9_000 }], product(1, 5),
      { ok: true, items: [...lines(199), { productId: 1, quantity: 3, unitPrice: 9_000 }] }],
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

describe("the limits the counter's fields take, those of the open-order command", () => {
  it.each([
    ["the stock", 49, 22_000, 49],
    ["the command's 10^9 over a larger stock", 5_000_000_000, 1, 1_000_000_000],
    ["the line total at a price of 10^12", 1_000_000_000, 1_000_000_000_000, 1_000],
    ["no price yet: the stock", 7, 0, 7],
    ["no stock: still 1, so the line's 1 is shown", 0, 22_000, 1],
  ])("quantity: %s", (_label, stock, price, expected) => {
    expect(quantityMax(stock, price)).toBe(expected);
  });

  it.each([
    ["the command's 10^12", 1, 1_000_000_000_000],
    ["the line total at 10^4 pieces", 10_000, 100_000_000_000],
    ["no quantity yet: 10^12", 0, 1_000_000_000_000],
  ])("price: %s", (_label, quantity, expected) => {
    expect(priceMax(quantity)).toBe(expected);
  });

  it("one more piece, by a scan or the plus key, that would take the line total past 10^15 is refused", () => {
    const line = { productId: 1, quantity: 1_000, unitPrice: 1_000_000_000_000 };
    const tooLarge = { ok: false, error: "Thành tiền của Hàng 1 vượt quá 1.000.000.000.000.000 đ." };
    expect(addProduct([line], product(1, 5_000))).toEqual(tooLarge);
    expect(setQuantity([line], product(1, 5_000), 1_001)).toEqual(tooLarge);
    expect(setQuantity([line], product(1, 5_000), 999)).toEqual({ ok: true, items: [{ ...line, quantity: 999 }] });
  });
});
