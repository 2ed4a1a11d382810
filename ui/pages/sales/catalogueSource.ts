// Where the counter's products for sale come from: a worker in the program's
// window, which reads the list off the page's thread and answers with what
// changed; the page's own thread where there is no worker (the page tests).
import { listSaleProducts } from "./commands";
import { soldProducts, type CatalogueChange, type SoldLine } from "./saleCatalogue";
import type { SaleProduct } from "./records";

export type CatalogueRequest = { kind: "load"; id: number } | { kind: "sold"; lines: SoldLine[] };
/** `sold`: how many of the sales told the worker had taken when it made the reply. */
export type CatalogueReply =
  | { id: number; sold: number; full: SaleProduct[] }
  | { id: number; sold: number; change: CatalogueChange<SaleProduct> }
  | { id: number; failure: unknown };
export type CatalogueLoad = { full: SaleProduct[] } | { change: CatalogueChange<SaleProduct> };

export interface CatalogueSource {
  /** The list as the database holds it now, or, once a whole list was answered, what differs from the last one answered. */
  load(): Promise<CatalogueLoad>;
  /** A completed sale, which the page applied to its list itself. */
  sold(lines: SoldLine[]): void;
}

const onThePage = async (): Promise<CatalogueLoad> => ({ full: await listSaleProducts() });

/** The products with the sales' lines counted out of their stock. */
function recounted(products: SaleProduct[], sales: readonly SoldLine[][]): SaleProduct[] {
  if (sales.length === 0) return products;
  const sold = new Map(soldProducts(new Map(products.map((p) => [p.id, p])), sales.flat()).map((p) => [p.id, p]));
  return products.map((p) => sold.get(p.id) ?? p);
}

export function catalogueSource(): CatalogueSource {
  if (typeof Worker === "undefined") return { load: onThePage, sold: () => undefined };
  let worker: Worker | null = null;
  let broken = false;
  let nextId = 1;
  // The sales told to the worker and not yet counted by a reply. The page
  // counted them into its list already; a reply made before the worker took
  // them answers products without them, and the worker counts them into
  // what it holds afterwards: so they are counted into those products here.
  let told = 0;
  let uncounted: { told: number; lines: SoldLine[] }[] = [];
  const waiting = new Map<number, { resolve: (load: CatalogueLoad) => void; reject: (failure: unknown) => void }>();
  const started = () => {
    if (worker) return worker;
    worker = new Worker(new URL("./catalogue.worker.ts", import.meta.url), { type: "module" });
    worker.onmessage = (event: MessageEvent<CatalogueReply>) => {
      const reply = event.data;
      const wait = waiting.get(reply.id);
      waiting.delete(reply.id);
      if ("failure" in reply) {
        wait?.reject(reply.failure);
        return;
      }
      uncounted = uncounted.filter((sale) => sale.told > reply.sold);
      const late = uncounted.map((sale) => sale.lines);
      wait?.resolve(
        "full" in reply
          ? { full: recounted(reply.full, late) }
          : { change: { order: reply.change.order, changed: recounted(reply.change.changed, late) } },
      );
    };
    // A worker that cannot run: the lists are read on the page from now on,
    // whole, and the loads waiting for it are made there.
    worker.onerror = (event) => {
      event.preventDefault();
      broken = true;
      for (const { resolve, reject } of waiting.values()) onThePage().then(resolve, reject);
      waiting.clear();
    };
    return worker;
  };
  return {
    load() {
      if (broken) return onThePage();
      const id = nextId++;
      return new Promise<CatalogueLoad>((resolve, reject) => {
        waiting.set(id, { resolve, reject });
        started().postMessage({ kind: "load", id } satisfies CatalogueRequest);
      });
    },
    sold(lines) {
      if (broken || !worker) return;
      uncounted.push({ told: ++told, lines });
      worker.postMessage({ kind: "sold", lines } satisfies CatalogueRequest);
    },
  };
}
