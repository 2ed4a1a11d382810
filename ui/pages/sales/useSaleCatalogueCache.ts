// The products for sale and their search index, kept for the life of the
// window: a visit to the Sales page reuses them unless a call that may have
// changed the products or their stock has ended since they were loaded.
import { catalogueChangeCount } from "../../shell/catalogueChanges";
import { buildSearchIndex, type SearchIndex } from "./search";
import type { ShownProduct } from "./records";

interface Kept {
  /** The change count when the load was sent: a write that ended after it makes the list stale. */
  changes: number;
  products: ShownProduct[];
  index: SearchIndex<ShownProduct> | null;
}

export class SaleCatalogueCache {
  private kept: Kept | null = null;
  private loading: { changes: number; promise: Promise<ShownProduct[]> } | null = null;

  constructor(
    private readonly load: () => Promise<ShownProduct[]>,
    private readonly changeCount: () => number = catalogueChangeCount,
  ) {}

  /** The kept list while nothing may have changed it, else none. */
  current(): ShownProduct[] | null {
    return this.kept && this.kept.changes === this.changeCount() ? this.kept.products : null;
  }

  /** The kept list, or a new load (shared by callers while it runs). */
  products(): Promise<ShownProduct[]> {
    const fresh = this.current();
    if (fresh) return Promise.resolve(fresh);
    const changes = this.changeCount();
    if (this.loading && this.loading.changes === changes) return this.loading.promise;
    const promise = this.load().then(
      (products) => {
        if (this.loading?.promise === promise) this.loading = null;
        // A newer load may have finished first: never replace it with an older list.
        if (!this.kept || this.kept.changes <= changes) this.kept = { changes, products, index: null };
        return products;
      },
      (failure: unknown) => {
        if (this.loading?.promise === promise) this.loading = null;
        throw failure;
      },
    );
    this.loading = { changes, promise };
    return promise;
  }

  /** The search index of a list, built once for the kept list. */
  searchIndex(products: ShownProduct[]): SearchIndex<ShownProduct> {
    if (this.kept?.products !== products) return buildSearchIndex(products);
    this.kept.index ??= buildSearchIndex(products);
    return this.kept.index;
  }
}
