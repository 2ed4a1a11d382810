import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { PurchaseProduct } from "../../shell/records";
import { installProgram, removeProgram, type Call } from "../../test/fakeProgram";
import { forgetPurchaseCatalogue, loadPurchaseCatalogue } from "./usePurchaseCatalogue";

const product = (id: number, stock = 5): PurchaseProduct => ({
  id, name: `Bánh Quy ${id}`, code: `BQ${id}`, barcode: `89${id}`, latestCost: 1000, stock, unit: "Hộp", status: "active", emoji: "", coverImageId: null,
});

/** The database as the fake program holds it: a list and its version, changed by the test. */
let database: { version: string; products: PurchaseProduct[] };
let calls: Call[];
const names = () => calls.map((c) => c.name);
beforeEach(() => {
  forgetPurchaseCatalogue();
  database = { version: "v1", products: [product(1), product(2)] };
  calls = installProgram(({ name }) => {
    const value = name === "purchase_products_version" ? database.version : name === "purchase_products_list" ? database.products : null;
    return JSON.stringify({ ok: true, value });
  });
});
afterEach(() => removeProgram());

describe("the kept purchase catalogue", () => {
  it("reads the list only when its version moved, and always shows the database's list", async () => {
    const first = await loadPurchaseCatalogue();
    expect(names()).toEqual(["purchase_products_version", "purchase_products_list"]);
    expect(first.products.map((p) => p.id)).toEqual([1, 2]);
    expect(first.byId.get(2)?.code).toBe("BQ2");
    expect(first.index.keys[0]).toBe("bánh quy 1\u0000bq1\u0000891");

    calls.length = 0;
    expect(await loadPurchaseCatalogue()).toBe(first);
    expect(names()).toEqual(["purchase_products_version"]);

    // A change made anywhere (a receipt, another program on the same file) moves the version.
    database = { version: "v2", products: [product(1, 9), product(2), product(3)] };
    calls.length = 0;
    const second = await loadPurchaseCatalogue();
    expect(names()).toEqual(["purchase_products_version", "purchase_products_list"]);
    expect(second.products.map((p) => [p.id, p.stock])).toEqual([[1, 9], [2, 5], [3, 5]]);
    expect(await loadPurchaseCatalogue()).toBe(second);
  });

  it("keeps what it held when a read fails, and reads again on the next load", async () => {
    const first = await loadPurchaseCatalogue();
    database = { version: "v2", products: [product(4)] };
    removeProgram();
    calls = installProgram(({ name }) =>
      JSON.stringify(name === "purchase_products_list" ? { ok: false, error: { code: "INTERNAL", message: "x" } } : { ok: true, value: database.version }),
    );
    await expect(loadPurchaseCatalogue()).rejects.toEqual({ code: "INTERNAL", message: "x" });
    removeProgram();
    calls = installProgram(({ name }) => JSON.stringify({ ok: true, value: name === "purchase_products_version" ? "v1" : database.products }));
    // The version that failed to load was never kept: v1 is still the one held.
    expect(await loadPurchaseCatalogue()).toBe(first);
  });
});
