// Loads the products for sale off the page's thread: the list's JSON (9 MB
// at 50,000 products) is read here, and the page gets only what differs
// from the list it holds (catalogueWorkerState).
import { invokeFramedCommand } from "../../shell/invoke";
import { CatalogueWorkerState } from "./catalogueWorkerState";
import type { CatalogueReply, CatalogueRequest } from "./catalogueSource";

// The worker's own global scope (the page's type library describes a window).
const scope = self as unknown as {
  postMessage: (reply: CatalogueReply) => void;
  onmessage: ((event: MessageEvent<CatalogueRequest>) => void) | null;
};

const state = new CatalogueWorkerState(() => invokeFramedCommand("sales_products_list"), (reply) => scope.postMessage(reply));
scope.onmessage = (event) => state.take(event.data);
