// The products for sale and their search index, kept for the life of the
// window: a visit to the Sales page reuses them unless a call that may have
// changed the products or their stock has ended since they were loaded.
// A load answers either a whole list or what changed since the last one
// (catalogueSource); a completed sale lowers the kept stock at once.
import { catalogueChangeCount } from "../../shell/catalogueChanges";
import type { CatalogueSource } from "./catalogueSource";
import type { ShownProduct } from "./records";
import { applyCatalogueChange, makeCatalogue, soldProducts, type Catalogue, type SoldLine } from "./saleCatalogue";

interface Kept {
  /** The change count when the load was sent: a write that ended after it makes the list stale. */
  changes: number;
  catalogue: Catalogue<ShownProduct>;
}

export class SaleCatalogueCache {
  private kept: Kept | null = null;
  private loading: { changes: number; promise: Promise<Catalogue<ShownProduct>> } | null = null;

  constructor(
    private readonly source: CatalogueSource,
    private readonly changeCount: () => number = catalogueChangeCount,
  ) {}

  /** The kept catalogue while nothing may have changed it, else none. */
  current(): Catalogue<ShownProduct> | null {
    return this.kept && this.kept.changes === this.changeCount() ? this.kept.catalogue : null;
  }

  /** The kept catalogue, current or not: the counter shows it while a newer one loads. */
  held(): Catalogue<ShownProduct> | null {
    return this.kept?.catalogue ?? null;
  }

  /** The kept catalogue, or a new load (shared by callers while it runs). */
  catalogue(): Promise<Catalogue<ShownProduct>> {
    return this.current() ? Promise.resolve(this.current()!) : this.reload();
  }

  /** A new load whatever the count says (shared by callers while it runs). */
  reload(): Promise<Catalogue<ShownProduct>> {
    const changes = this.changeCount();
    if (this.loading && this.loading.changes === changes) return this.loading.promise;
    const promise = this.source.load().then(
      (load) => {
        if (this.loading?.promise === promise) this.loading = null;
        const kept = this.kept;
        if ("full" in load) {
          // A newer load may have finished first: never replace it with an older list.
          if (kept && kept.changes > changes) return kept.catalogue;
          this.kept = { changes, catalogue: makeCatalogue(load.full, kept?.catalogue ?? null) };
        } else {
          // What changed since the source's last answer, which the kept
          // catalogue holds: always applied, in order. A source answers so
          // only after a whole list, and every whole list is kept while
          // nothing is: without one, the change has nothing to apply to.
          if (!kept) throw new Error("a catalogue change came before any whole list");
          this.kept = { changes: Math.max(changes, kept.changes), catalogue: applyCatalogueChange(kept.catalogue, load.change) };
        }
        return this.kept.catalogue;
      },
      (failure: unknown) => {
        if (this.loading?.promise === promise) this.loading = null;
        throw failure;
      },
    );
    this.loading = { changes, promise };
    return promise;
  }

  /**
   * A completed sale: the kept stock lowered by what it sold, exactly what
   * the checkout wrote. When the catalogue was current at `changesBefore`
   * (the count before the checkout) and the checkout is the only call that
   * ended since, it is current still.
   */
  applySale(lines: readonly SoldLine[], changesBefore: number): Catalogue<ShownProduct> | null {
    const kept = this.kept;
    if (!kept) return null;
    const sold = soldProducts(kept.catalogue.byId, lines);
    this.source.sold([...lines]);
    const current = kept.changes === changesBefore && this.changeCount() === changesBefore + 1;
    this.kept = {
      changes: current ? this.changeCount() : kept.changes,
      catalogue: applyCatalogueChange(kept.catalogue, { order: null, changed: sold }),
    };
    return this.kept.catalogue;
  }
}
