// Loads the products for sale off the page's thread: the list's JSON (9 MB
// at 50,000 products) is read here, and the page gets only what differs
// from the list it holds, which is the one this worker sent it last with the
// sales the page told it about applied.
import { invokeFramedCommand } from "../../shell/invoke";
import { diffCatalogue, soldProducts } from "./saleCatalogue";
import type { CatalogueReply, CatalogueRequest } from "./catalogueSource";
import type { SaleProduct } from "./records";

// The worker's own global scope (the page's type library describes a window).
const scope = self as unknown as {
  postMessage: (reply: CatalogueReply) => void;
  onmessage: ((event: MessageEvent<CatalogueRequest>) => void) | null;
};

let held: SaleProduct[] | null = null;
/** A sale told while a list was on its way: that list may not have it, so it is read again. */
let soldDuringLoad = false;
let queue: Promise<void> = Promise.resolve();

async function loadFresh(): Promise<SaleProduct[]> {
  for (;;) {
    soldDuringLoad = false;
    const list = await invokeFramedCommand("sales_products_list");
    if (!soldDuringLoad) return list;
  }
}

async function load(id: number) {
  let reply: CatalogueReply;
  try {
    const list = await loadFresh();
    reply = held === null ? { id, full: list } : { id, change: diffCatalogue(held, list) };
    held = list;
  } catch (failure) {
    reply = { id, failure };
  }
  scope.postMessage(reply);
}

scope.onmessage = (event) => {
  const request = event.data;
  if (request.kind === "load") {
    queue = queue.then(() => load(request.id));
  } else {
    soldDuringLoad = true;
    if (held === null) return;
    const byId = new Map(held.map((p) => [p.id, p]));
    const sold = new Map(soldProducts(byId, request.lines).map((p) => [p.id, p]));
    held = held.map((p) => sold.get(p.id) ?? p);
  }
};
