import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogueChangeCount } from "../../shell/catalogueChanges";
import { invokeCommand } from "../../shell/invoke";
import { installProgram, removeProgram } from "../../test/fakeProgram";
import { catalogueSource, type CatalogueReply, type CatalogueRequest } from "./catalogueSource";
import { CatalogueWorkerState } from "./catalogueWorkerState";
import type { SaleProduct } from "./records";
import { SaleCatalogueCache } from "./saleCatalogueCache";

const p = (id: number, stock = 5): SaleProduct => ({
  id, name: `Sản phẩm ${id}`, code: `SP${id}`, barcode: `89${id}`, salePrice: 1000, stock, unit: "Cái", emoji: "", coverImageId: null,
});

/**
 * The worker as the page sees it, run on the test's thread: its state
 * answers from reads the test answers, and its replies wait in `inbox`
 * until the test delivers them, as a message on its way.
 */
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: ((event: { data: CatalogueReply }) => void) | null = null;
  onerror: ((event: { preventDefault: () => void }) => void) | null = null;
  readonly posted: CatalogueRequest[] = [];
  readonly reads: ((list: SaleProduct[]) => void)[] = [];
  readonly inbox: CatalogueReply[] = [];
  private readonly state = new CatalogueWorkerState(
    () => new Promise((resolve) => this.reads.push(resolve)),
    (reply) => this.inbox.push(structuredClone(reply)),
  );
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(request: CatalogueRequest) {
    this.posted.push(request);
    this.state.take(structuredClone(request));
  }
  /** Answers the worker's oldest read and hands the page every reply made by then. */
  async answer(list: SaleProduct[]) {
    await settled();
    const read = this.reads.shift();
    if (!read) throw new Error("the worker reads no list");
    read(list);
    await settled();
    this.deliver();
  }
  deliver() {
    for (const reply of this.inbox.splice(0)) this.onmessage?.({ data: reply });
  }
  /** A worker that cannot run, as the window reports it. */
  break() {
    let prevented = false;
    this.onerror?.({ preventDefault: () => (prevented = true) });
    expect(prevented).toBe(true);
  }
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
const call = (name: "sale_checkout" | "product_update") => invokeCommand(name, {} as never).catch(() => undefined);

/** The list the page reads itself, without the worker. */
let onThePage: SaleProduct[] = [];
beforeEach(() => {
  onThePage = [];
  FakeWorker.made = [];
  installProgram(({ name }) => JSON.stringify({ ok: true, value: name === "sales_products_list" ? onThePage : null }));
  vi.stubGlobal("Worker", FakeWorker);
});
afterEach(() => {
  removeProgram();
});

describe("the catalogue's source in the window", () => {
  it("starts the worker at the first load, and answers each load with its own reply", async () => {
    const source = catalogueSource();
    source.sold([{ productId: 1, quantity: 1 }]); // before any load: no worker to tell
    expect(FakeWorker.made).toHaveLength(0);
    const first = source.load();
    const second = source.load();
    const worker = FakeWorker.made[0];
    await worker.answer([p(1)]);
    await expect(first).resolves.toEqual({ full: [p(1)] });
    await worker.answer([p(1, 4)]);
    await expect(second).resolves.toEqual({ change: { order: null, changed: [p(1, 4)] } });
    source.sold([{ productId: 1, quantity: 2 }]);
    expect(FakeWorker.made).toHaveLength(1);
    expect(worker.posted).toEqual([
      { kind: "load", id: 1 }, { kind: "load", id: 2 }, { kind: "sold", lines: [{ productId: 1, quantity: 2 }] },
    ]);
  });

  it("reads the lists on the page once the worker breaks: those it was reading, and every later one", async () => {
    const source = catalogueSource();
    await Promise.all([source.load(), FakeWorker.made[0].answer([p(1)])]);
    const worker = FakeWorker.made[0];
    const waiting = [source.load(), source.load()];
    onThePage = [p(1, 3), p(2)];
    worker.break();
    await expect(Promise.all(waiting)).resolves.toEqual([{ full: [p(1, 3), p(2)] }, { full: [p(1, 3), p(2)] }]);
    onThePage = [p(2)];
    await expect(source.load()).resolves.toEqual({ full: [p(2)] });
    source.sold([{ productId: 2, quantity: 1 }]);
    expect(worker.posted.filter((request) => request.kind === "sold")).toEqual([]);
    expect(worker.posted).toHaveLength(3);
    expect(FakeWorker.made).toHaveLength(1);
  });

  it("keeps the page's catalogue whole across a broken worker", async () => {
    const cache = new SaleCatalogueCache(catalogueSource());
    const first = cache.catalogue();
    const worker = FakeWorker.made[0];
    await worker.answer([p(1), p(2)]);
    await first;
    await call("product_update");
    const reloading = cache.catalogue();
    onThePage = [p(2, 1), p(3)];
    worker.break();
    const shown = await reloading;
    expect(shown.products).toEqual([p(2, 1), p(3)]);
    expect(shown.index.exact.get("893")).toEqual(p(3));
    expect(shown.byId.has(1)).toBe(false);
    expect(cache.current()).toBe(shown);
  });

  it("keeps a list loaded across a catalogue write as held, not current, and the next load makes it current", async () => {
    const cache = new SaleCatalogueCache(catalogueSource());
    const first = cache.catalogue();
    const worker = FakeWorker.made[0];
    await call("product_update"); // ends while the worker reads the list
    await worker.answer([p(1), p(2)]);
    const loaded = await first;
    expect(cache.current()).toBeNull();
    expect(cache.held()).toBe(loaded);
    const counted = catalogueChangeCount();
    const next = cache.catalogue();
    await worker.answer([p(1), p(2, 7)]);
    const shown = await next;
    expect(shown.byId.get(2)?.stock).toBe(7);
    expect(shown.index.exact.get("891")).toBe(loaded.index.exact.get("891"));
    expect(cache.current()).toBe(shown);
    expect(catalogueChangeCount()).toBe(counted);
  });
});

describe("a sale during a reload by the worker", () => {
  // Product 2's stock is set to 9 elsewhere, then one is sold while the list is read again.
  it.each(["the list is read", "the reply is on its way"])("while %s: the stock shown is the stock stored", async (when) => {
    const cache = new SaleCatalogueCache(catalogueSource());
    const first = cache.catalogue();
    const worker = FakeWorker.made[0];
    await worker.answer([p(1), p(2)]);
    await first;
    await call("product_update");
    const reloading = cache.catalogue();
    await settled();
    const sell = async () => {
      const before = catalogueChangeCount();
      await call("sale_checkout");
      expect(cache.applySale([{ productId: 2, quantity: 1 }], before)?.byId.get(2)?.stock).toBe(4);
    };
    if (when === "the list is read") {
      await sell();
      await worker.answer([p(1), p(2, 9)]); // read before the sale: read again
      await worker.answer([p(1), p(2, 8)]);
    } else {
      worker.reads.shift()!([p(1), p(2, 9)]);
      await settled();
      expect(worker.inbox).toHaveLength(1);
      await sell();
      worker.deliver();
    }
    const shown = await reloading;
    expect(shown.byId.get(2)?.stock).toBe(8);
    expect(shown.index.exact.get("892")?.stock).toBe(8);
    const again = cache.reload();
    await worker.answer([p(1), p(2, 8)]);
    expect((await again).byId.get(2)?.stock).toBe(8);
  });
});
