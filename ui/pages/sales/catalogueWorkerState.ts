// What the catalogue worker holds and how it answers, apart from the Worker
// itself: the list it answered last (with the sales the page told it about
// applied) and its loads, one at a time in the order they were asked.
import { diffCatalogue, soldProducts } from "./saleCatalogue";
import type { CatalogueReply, CatalogueRequest } from "./catalogueSource";
import type { SaleProduct } from "./records";

export class CatalogueWorkerState {
  /** The list answered last: while there is none, a load is answered whole. */
  private held: SaleProduct[] | null = null;
  /** A sale told while a list was on its way: that list may not have it, so it is read again. */
  private soldDuringLoad = false;
  /** The sales told so far: a reply says how many its list counts, so the page can count the later ones into it. */
  private told = 0;
  private queue: Promise<void> = Promise.resolve();

  constructor(
    private readonly list: () => Promise<SaleProduct[]>,
    private readonly reply: (reply: CatalogueReply) => void,
  ) {}

  take(request: CatalogueRequest): void {
    if (request.kind === "load") {
      this.queue = this.queue.then(() => this.load(request.id));
      return;
    }
    this.soldDuringLoad = true;
    this.told++;
    if (this.held === null) return;
    const byId = new Map(this.held.map((p) => [p.id, p]));
    const sold = new Map(soldProducts(byId, request.lines).map((p) => [p.id, p]));
    this.held = this.held.map((p) => sold.get(p.id) ?? p);
  }

  private async loadFresh(): Promise<SaleProduct[]> {
    for (;;) {
      this.soldDuringLoad = false;
      const list = await this.list();
      if (!this.soldDuringLoad) return list;
    }
  }

  private async load(id: number) {
    let reply: CatalogueReply;
    try {
      const list = await this.loadFresh();
      const sold = this.told;
      reply = this.held === null ? { id, sold, full: list } : { id, sold, change: diffCatalogue(this.held, list) };
      this.held = list;
    } catch (failure) {
      reply = { id, failure };
    }
    this.reply(reply);
  }
}
