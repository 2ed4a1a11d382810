// Keeps the open orders in the database: an automatic save 450 ms after the
// last change, one step at a time, and the flush that the shell awaits.
//
// An order that was checked out, closed or undone away is "retired": no save
// posted from then on writes it, whether it was queued before or comes later.
// Every other order is saved whole: a field that shows a text it refused
// leaves its order the value from before that typing, which is safe to keep.
// Commands run in the order they are posted, so a save already posted before
// the checkout or the delete lands before it and is harmless.
import type { OpenOrder } from "./records";
import { AUTOSAVE_DELAY_MS } from "./timing";

export interface DraftStore {
  save: (order: OpenOrder) => Promise<unknown>;
  remove: (id: string) => Promise<unknown>;
}

/** What the saver tells the page about each save, so a refusal's message can go once its cause has. */
export interface SaveReport {
  failed: (failure: unknown, order: OpenOrder) => void;
  saved: (order: OpenOrder) => void;
}

export class DraftSaver {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private chain: Promise<void> = Promise.resolve();
  private readonly retired = new Set<string>();

  constructor(
    private readonly store: DraftStore,
    private readonly report: SaveReport,
    private readonly delayMs = AUTOSAVE_DELAY_MS,
  ) {}

  /** Restarts the timer; when it expires the list as given now is saved. */
  schedule(orders: readonly OpenOrder[]): void {
    this.cancel();
    const snapshot = [...orders];
    this.timer = setTimeout(() => {
      this.timer = null;
      this.chain = this.chain.then(() => this.saveEach(snapshot, (failure, order) => this.report.failed(failure, order)));
    }, this.delayMs);
  }

  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Settles once the most recently started automatic save has; never rejects. */
  settled(): Promise<void> {
    return this.chain;
  }

  retire(id: string): void {
    this.retired.add(id);
  }

  /** Lets an order be saved again (a failed checkout or close, an undo that brings it back). */
  restore(id: string): void {
    this.retired.delete(id);
  }

  isRetired(id: string): boolean {
    return this.retired.has(id);
  }

  /** Retires the orders and deletes what the database holds of them. */
  async discard(ids: readonly string[]): Promise<void> {
    for (const id of ids) this.retire(id);
    await Promise.all(ids.map((id) => this.store.remove(id)));
  }

  /** The flush: no timer, the chain settled, then every order saved at once; the first failure rejects. */
  async flush(orders: () => readonly OpenOrder[]): Promise<void> {
    this.cancel();
    await this.chain;
    await this.saveEach(orders(), (failure) => {
      throw failure;
    });
  }

  private async saveEach(orders: readonly OpenOrder[], onFailure: (failure: unknown, order: OpenOrder) => void): Promise<void> {
    // Checked as the saves are posted, not when the step was queued.
    const live = orders.filter((order) => !this.retired.has(order.id));
    await Promise.all(
      live.map((order) =>
        this.store.save(order).then(
          () => this.report.saved(order),
          (failure) => onFailure(failure, order),
        ),
      ),
    );
  }
}
