import { describe, expect, it } from "vitest";
import type { SaleProduct } from "./records";
import { applyCatalogueChange, diffCatalogue, makeCatalogue, soldProducts } from "./saleCatalogue";

const product = (id: number, fields: Partial<SaleProduct> = {}): SaleProduct => ({
  id, name: `Hàng ${id}`, code: `MA${id}`, barcode: `893${id}`, salePrice: 1000, stock: 10, unit: "Cái", emoji: "", coverImageId: null, ...fields,
});

/** What the counter would hold after loading `after` from scratch. */
const fromScratch = (after: SaleProduct[]) => makeCatalogue(after);

describe("a list loaded again, applied as what changed", () => {
  const before = [product(1), product(2), product(3)];
  it.each([
    ["nothing changed", before, null, []],
    ["a stock and a price changed", [product(1), product(2, { stock: 7 }), product(3, { salePrice: 900 })], null, [2, 3]],
    ["a picture came", [product(1, { coverImageId: 5 }), product(2), product(3)], null, [1]],
    ["a product stopped", [product(1), product(3)], [1, 3], []],
    ["a product added", [product(1), product(2), product(4), product(3)], [1, 2, 4, 3], [4]],
    ["a product renamed, so moved", [product(2), product(1, { name: "Ấm" }), product(3)], [2, 1, 3], [1]],
    ["a barcode changed in place", [product(1), product(2, { barcode: "999" }), product(3)], null, [2]],
  ] as const)("%s", (_, after, order, changed) => {
    const change = diffCatalogue(before, [...after]);
    expect(change.order).toEqual(order);
    expect(change.changed.map((p) => p.id)).toEqual(changed);

    const applied = applyCatalogueChange(makeCatalogue(before), change);
    const expected = fromScratch([...after]);
    expect(applied.products).toEqual(expected.products);
    expect([...applied.byId.entries()]).toEqual([...expected.byId.entries()]);
    expect([...applied.places.entries()]).toEqual([...expected.places.entries()]);
    expect(applied.index.keys).toEqual(expected.index.keys);
    // Enter finds every code and barcode as a catalogue loaded from scratch does, and the very object shown.
    expect([...applied.index.exact.entries()]).toEqual([...expected.index.exact.entries()]);
    for (const p of applied.index.exact.values()) expect(p).toBe(applied.byId.get(p.id));
    expect(applied.index.exact.has("8932")).toBe(after.some((p) => p.barcode === "8932"));
  });

  it("leaves the catalogue as it is when what changed is already held (a sale counted out before its list came)", () => {
    const held = makeCatalogue(before);
    const sold = applyCatalogueChange(held, { order: null, changed: [product(2, { stock: 7 })] });
    expect(applyCatalogueChange(sold, diffCatalogue(before, [product(1), product(2, { stock: 7 }), product(3)]))).toBe(sold);
  });

  it("gives a search index of a new identity when a product changed in place, so a search shown is made again", () => {
    const held = makeCatalogue(before);
    const next = applyCatalogueChange(held, { order: null, changed: [product(3, { stock: 0 })] });
    expect(next.index).not.toBe(held.index);
    expect(next.index.products[2].stock).toBe(0);
  });

  it("keeps the first product in the list with a barcode when two share it, after a reordering too", () => {
    const twins = [product(1, { barcode: "777" }), product(2, { barcode: "777" })];
    const swapped = applyCatalogueChange(makeCatalogue(twins), diffCatalogue(twins, [twins[1], twins[0]]));
    expect(swapped.index.exact.get("777")?.id).toBe(2);
  });
});

describe("a completed sale counted out of the stock", () => {
  const byId = new Map([product(1, { stock: 5 }), product(2, { stock: 3 })].map((p) => [p.id, p]));
  it.each([
    ["one line", [{ productId: 1, quantity: 2 }], [[1, 3]]],
    ["the same product on two lines", [{ productId: 1, quantity: 2 }, { productId: 1, quantity: 1 }], [[1, 2]]],
    ["a product no longer for sale is left out", [{ productId: 9, quantity: 1 }, { productId: 2, quantity: 3 }], [[2, 0]]],
  ] as const)("%s", (_, lines, stocks) => {
    expect(soldProducts(byId, lines).map((p) => [p.id, p.stock])).toEqual(stocks);
    expect(byId.get(1)?.stock).toBe(5); // the held products are not changed
  });
});
