import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CATALOGUE_WRITES, catalogueChangeCount } from "../../shell/catalogueChanges";
import { invokeCommand } from "../../shell/invoke";
import { installProgram, removeProgram } from "../../test/fakeProgram";
import type { CommandName } from "../../shell/commandTypes";
import type { ShownProduct } from "./records";
import type { CatalogueLoad } from "./catalogueSource";
import { SaleCatalogueCache } from "./saleCatalogueCache";

const product = (id: number): ShownProduct => ({
  id, name: `Sản phẩm ${id}`, code: `SP${id}`, barcode: `89${id}`, salePrice: 1000, stock: 5, unit: "Cái", emoji: "", coverImageId: null,
});

/** A program whose answers are set per test; every call succeeds unless `failing` names it. */
let failing = new Set<string>();
beforeEach(() => {
  failing = new Set();
  installProgram(({ name }) =>
    JSON.stringify(failing.has(name) ? { ok: false, error: { code: "CONFLICT", message: "x" } } : { ok: true, value: null }),
  );
});
afterEach(() => {
  removeProgram();
});

/** A source that answers whole lists, as the page's own thread does. */
const whole = (load: () => Promise<ShownProduct[]>) => ({ load: async (): Promise<CatalogueLoad> => ({ full: await load() }), sold: () => undefined });

/** A cache over a counting loader that answers a new list each time. */
function counted() {
  let loads = 0;
  const cache = new SaleCatalogueCache(whole(async () => [product(++loads)]));
  return { cache, loads: () => loads };
}

const call = (name: CommandName) => invokeCommand(name, {} as never).catch(() => undefined);
const countBefore = () => catalogueChangeCount();

describe("the Sales catalogue kept between visits", () => {
  it("is loaded once while nothing changes it, and shared by calls made during the load", async () => {
    const { cache, loads } = counted();
    expect(cache.current()).toBeNull();
    const [a, b] = await Promise.all([cache.catalogue(), cache.catalogue()]);
    expect(a).toBe(b);
    await expect(cache.catalogue()).resolves.toBe(a);
    expect(cache.current()).toBe(a);
    expect(loads()).toBe(1);
  });

  const unchanging: CommandName[] = ["sales_products_list", "sale_drafts_list", "sale_draft_save", "sale_draft_delete", "units_list",
    "unit_create", "settings_get", "settings_qr_update", "backup_create", "today_expense_create", "shell.app.version"];

  it.each([
    ...[...CATALOGUE_WRITES].flatMap((name) => [[name, "succeeds", true], [name, "fails", true]] as const),
    ...unchanging.map((name) => [name, "succeeds", false] as const),
  ])("after %s %s it is loaded again: %s", async (name, outcome, reloads) => {
    const { cache, loads } = counted();
    const before = await cache.catalogue();
    if (outcome === "fails") failing.add(name);
    await call(name);
    const after = await cache.catalogue();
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
    const cache = new SaleCatalogueCache(whole(() => {
      loads++;
      return new Promise<ShownProduct[]>((resolve) => (release = () => resolve([product(loads)])));
    }));
    const loading = cache.catalogue();
    await call("sale_checkout"); // ends while the list is on its way
    release();
    await loading;
    expect(cache.current()).toBeNull();
    const next = cache.catalogue();
    release();
    await next;
    expect(loads).toBe(2);
    expect(cache.current()?.products).toEqual([product(2)]);
  });

  it("keeps nothing from a failed load and tries again on the next visit", async () => {
    let loads = 0;
    const cache = new SaleCatalogueCache(whole(async () => {
      if (++loads === 1) throw { code: "INTERNAL_ERROR", message: "x" };
      return [product(loads)];
    }));
    await expect(cache.catalogue()).rejects.toEqual({ code: "INTERNAL_ERROR", message: "x" });
    expect(cache.current()).toBeNull();
    expect((await cache.catalogue()).products).toEqual([product(2)]);
  });

  it("builds the search index of the kept list once, and anew after a reload", async () => {
    const { cache } = counted();
    const kept = await cache.catalogue();
    expect(kept.index.exact.get("891")).toBe(kept.products[0]);
    await call("product_update");
    const reloaded = await cache.catalogue();
    expect(reloaded.index).not.toBe(kept.index);
    expect(reloaded.index.exact.get("892")).toBe(reloaded.products[0]);
    expect(reloaded.index.exact.has("891")).toBe(false);
  });

  it("applies what changed since the last answer, in order, even when a newer count was asked meanwhile", async () => {
    const answers: CatalogueLoad[] = [
      { full: [product(1), product(2)] },
      { change: { order: null, changed: [{ ...product(2), stock: 4 }] } },
      { change: { order: [2, 3], changed: [product(3)] } },
    ];
    const cache = new SaleCatalogueCache({ load: async () => answers.shift()!, sold: () => undefined });
    await cache.catalogue();
    const second = cache.reload();
    await call("product_update"); // a newer count before the answer arrives
    const third = cache.reload();
    expect((await second).byId.get(2)?.stock).toBe(4);
    const last = await third;
    expect(last.products.map((p) => p.id)).toEqual([2, 3]);
    expect(last.byId.get(2)?.stock).toBe(4);
    expect(last.index.exact.get("893")).toBe(last.products[1]);
    expect(cache.current()).toBe(last);
  });

  it("refuses a change answered before any whole list, and keeps nothing from it", async () => {
    const answers: CatalogueLoad[] = [{ change: { order: null, changed: [product(1)] } }, { full: [product(2)] }];
    const cache = new SaleCatalogueCache({ load: async () => answers.shift()!, sold: () => undefined });
    await expect(cache.catalogue()).rejects.toThrow(Error);
    expect(cache.held()).toBeNull();
    expect((await cache.catalogue()).products).toEqual([product(2)]);
  });

  it("counts a sale out of the kept stock at once, and keeps it current only when nothing else ended meanwhile", async () => {
    const told: unknown[] = [];
    for (const [others, current] of [[0, true], [1, false]] as const) {
      const cache = new SaleCatalogueCache({ load: async () => ({ full: [product(1), product(2)] }), sold: (lines) => told.push(lines) });
      await cache.catalogue();
      const counted = countBefore();
      for (let i = 0; i < others; i++) await call("product_update");
      await call("sale_checkout");
      const after = cache.applySale([{ productId: 2, quantity: 3 }, { productId: 9, quantity: 1 }, { productId: 2, quantity: 1 }], counted);
      expect(after?.byId.get(2)?.stock).toBe(1);
      expect(after?.products[1].stock).toBe(1);
      expect(after?.index.exact.get("892")?.stock).toBe(1);
      expect(cache.current() !== null).toBe(current);
    }
    expect(told).toHaveLength(2);
  });
});
