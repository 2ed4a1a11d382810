import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CATALOGUE_WRITES } from "../../shell/catalogueChanges";
import { invokeCommand } from "../../shell/invoke";
import type { CommandName } from "../../shell/commandTypes";
import type { ShownProduct } from "./records";
import { SaleCatalogueCache } from "./useSaleCatalogueCache";

const product = (id: number): ShownProduct => ({
  id, name: `Sản phẩm ${id}`, code: `SP${id}`, barcode: `89${id}`, salePrice: 1000, stock: 5, unit: "Cái", emoji: "", coverImageId: null,
});

/** A bridge whose answers are set per test; every call succeeds unless `failing` names it. */
const host = window as unknown as { webkit?: unknown };
let failing = new Set<string>();
beforeEach(() => {
  failing = new Set();
  host.webkit = {
    messageHandlers: {
      velm: {
        postMessage: async ({ name }: { name: string }) =>
          JSON.stringify(failing.has(name) ? { ok: false, error: { code: "CONFLICT", message: "x" } } : { ok: true, value: null }),
      },
    },
  };
});
afterEach(() => {
  delete host.webkit;
});

/** A cache over a counting loader that answers a new list each time. */
function counted() {
  let loads = 0;
  const cache = new SaleCatalogueCache(async () => [product(++loads)]);
  return { cache, loads: () => loads };
}

const call = (name: string) => invokeCommand(name as CommandName, {} as never).catch(() => undefined);

describe("the Sales catalogue kept between visits", () => {
  it("is loaded once while nothing changes it, and shared by calls made during the load", async () => {
    const { cache, loads } = counted();
    expect(cache.current()).toBeNull();
    const [a, b] = await Promise.all([cache.products(), cache.products()]);
    expect(a).toBe(b);
    await expect(cache.products()).resolves.toBe(a);
    expect(cache.current()).toBe(a);
    expect(loads()).toBe(1);
  });

  const unchanging = ["sales_products_list", "sale_drafts_list", "sale_draft_save", "sale_draft_delete", "units_list",
    "unit_create", "settings_get", "settings_qr_update", "backup_create", "today_expense_create", "shell.app.version"];

  it.each([
    ...[...CATALOGUE_WRITES].flatMap((name) => [[name, "succeeds", true], [name, "fails", true]] as const),
    ...unchanging.map((name) => [name, "succeeds", false] as const),
  ])("after %s %s it is loaded again: %s", async (name, outcome, reloads) => {
    const { cache, loads } = counted();
    const before = await cache.products();
    if (outcome === "fails") failing.add(name);
    await call(name);
    const after = await cache.products();
    expect(loads()).toBe(reloads ? 2 : 1);
    expect(after === before).toBe(!reloads);
  });

  it("lists every command that changes products or stock", () => {
    expect([...CATALOGUE_WRITES].sort()).toEqual([
      "backup_restore", "product_adjust_stock", "product_create", "product_update", "products_set_status",
      "purchase_create", "sale_checkout", "sale_return",
    ]);
  });

  it("does not keep as current a list whose load overlapped a write", async () => {
    let release: () => void = () => undefined;
    let loads = 0;
    const cache = new SaleCatalogueCache(() => {
      loads++;
      return new Promise<ShownProduct[]>((resolve) => (release = () => resolve([product(loads)])));
    });
    const loading = cache.products();
    await call("sale_checkout"); // ends while the list is on its way
    release();
    await loading;
    expect(cache.current()).toBeNull();
    const next = cache.products();
    release();
    await next;
    expect(loads).toBe(2);
    expect(cache.current()).toEqual([product(2)]);
  });

  it("keeps nothing from a failed load and tries again on the next visit", async () => {
    let loads = 0;
    const cache = new SaleCatalogueCache(async () => {
      if (++loads === 1) throw { code: "INTERNAL_ERROR", message: "x" };
      return [product(loads)];
    });
    await expect(cache.products()).rejects.toEqual({ code: "INTERNAL_ERROR", message: "x" });
    expect(cache.current()).toBeNull();
    await expect(cache.products()).resolves.toEqual([product(2)]);
  });

  it("builds the search index of the kept list once, and anew after a reload", async () => {
    const { cache } = counted();
    const list = await cache.products();
    const index = cache.searchIndex(list);
    expect(cache.searchIndex(list)).toBe(index);
    expect(index.exact.get("891")).toBe(list[0]);
    await call("product_update");
    const reloaded = await cache.products();
    expect(cache.searchIndex(reloaded)).not.toBe(index);
    expect(cache.searchIndex(reloaded).exact.get("892")).toBe(reloaded[0]);
  });
});
