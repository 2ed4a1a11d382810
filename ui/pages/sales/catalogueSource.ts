// Where the counter's products for sale come from: a worker in the program's
// window, which reads the list off the page's thread and answers with what
// changed; the page's own thread where there is no worker (the page tests).
import { listSaleProducts } from "./commands";
import type { CatalogueChange, SoldLine } from "./saleCatalogue";
import type { SaleProduct } from "./records";

export type CatalogueRequest = { kind: "load"; id: number } | { kind: "sold"; lines: SoldLine[] };
export type CatalogueReply =
  | { id: number; full: SaleProduct[] }
  | { id: number; change: CatalogueChange<SaleProduct> }
  | { id: number; failure: unknown };
export type CatalogueLoad = { full: SaleProduct[] } | { change: CatalogueChange<SaleProduct> };

export interface CatalogueSource {
  /** The list as the database holds it now, or, once a whole list was answered, what differs from the last one answered. */
  load(): Promise<CatalogueLoad>;
  /** A completed sale, which the page applied to its list itself. */
  sold(lines: SoldLine[]): void;
}

const onThePage = async (): Promise<CatalogueLoad> => ({ full: await listSaleProducts() });

export function catalogueSource(): CatalogueSource {
  if (typeof Worker === "undefined") return { load: onThePage, sold: () => undefined };
  let worker: Worker | null = null;
  let broken = false;
  let nextId = 1;
  const waiting = new Map<number, { resolve: (load: CatalogueLoad) => void; reject: (failure: unknown) => void }>();
  const started = () => {
    if (worker) return worker;
    worker = new Worker(new URL("./catalogue.worker.ts", import.meta.url), { type: "module" });
    worker.onmessage = (event: MessageEvent<CatalogueReply>) => {
      const reply = event.data;
      const wait = waiting.get(reply.id);
      waiting.delete(reply.id);
      if ("failure" in reply) wait?.reject(reply.failure);
      else wait?.resolve("full" in reply ? { full: reply.full } : { change: reply.change });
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
      if (!broken) worker?.postMessage({ kind: "sold", lines } satisfies CatalogueRequest);
    },
  };
}
