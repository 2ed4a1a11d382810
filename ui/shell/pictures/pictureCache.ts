// Pictures of the catalogue, fetched only when a card or the form shows
// them. A catalogue of thousands of products with pictures of hundreds of KB
// each cannot be held in memory, and each fetch still costs a crossing of
// the bridge and a copy: fetch a few at a time, keep a small cache of
// addresses keyed by picture id, and release an address as soon as it leaves
// the cache.
//
// Invariants:
//   (1) every address this cache made is either in `entries` or released;
//   (2) an entry somebody watches is never evicted, so a shown picture keeps
//       its address while it is on screen;
//   (3) a failed fetch ends as "failed" (the placeholder), never as an error
//       that reaches the page.

export type PictureState =
  | { status: "loading" }
  | { status: "ready"; url: string }
  | { status: "failed" };

export interface PictureBytes {
  mimeType: string;
  bytes: Uint8Array;
}

export interface PictureCacheOptions {
  /** The picture's bytes, or the picture as it is to be shown. */
  load: (id: number) => Promise<PictureBytes | Blob>;
  createUrl?: (blob: Blob) => string;
  revokeUrl?: (url: string) => void;
  /** Addresses kept, watched ones included; more only while more are watched. */
  capacity?: number;
  /** Fetches in flight at once. */
  concurrency?: number;
}

type Listener = (state: PictureState) => void;

interface Entry {
  state: PictureState;
  listeners: Set<Listener>;
  /** Order of last use, for eviction. */
  used: number;
}

export class PictureCache {
  private readonly entries = new Map<number, Entry>();
  /**
   * Ids waiting for a fetch, in the order asked. Cards that leave the screen
   * leave this line too, so paging ahead never waits for pictures behind.
   */
  private readonly queue: number[] = [];
  private inFlight = 0;
  private clock = 0;
  private disposed = false;
  private readonly load: PictureCacheOptions["load"];
  private readonly createUrl: (blob: Blob) => string;
  private readonly revokeUrl: (url: string) => void;
  private readonly capacity: number;
  private readonly concurrency: number;

  constructor(options: PictureCacheOptions) {
    this.load = options.load;
    this.createUrl = options.createUrl ?? ((blob) => URL.createObjectURL(blob));
    this.revokeUrl = options.revokeUrl ?? ((url) => URL.revokeObjectURL(url));
    this.capacity = options.capacity ?? 40;
    this.concurrency = options.concurrency ?? 3;
  }

  /** The picture's state now, without asking for it. */
  peek(id: number): PictureState | undefined {
    return this.entries.get(id)?.state;
  }

  /**
   * Watches one picture: the listener hears its state now and on every
   * change until the returned function is called.
   */
  watch(id: number, listener: Listener): () => void {
    if (this.disposed) {
      listener({ status: "failed" });
      return () => {};
    }
    let entry = this.entries.get(id);
    if (!entry) {
      entry = { state: { status: "loading" }, listeners: new Set(), used: 0 };
      this.entries.set(id, entry);
      this.queue.push(id);
    }
    entry.used = ++this.clock;
    entry.listeners.add(listener);
    listener(entry.state);
    this.pump();
    return () => this.unwatch(id, listener);
  }

  /** Releases every address; answers that arrive later are dropped. */
  dispose(): void {
    this.disposed = true;
    this.queue.length = 0;
    for (const entry of this.entries.values()) {
      if (entry.state.status === "ready") this.revokeUrl(entry.state.url);
    }
    this.entries.clear();
  }

  /** Addresses held now (for tests and measurements). */
  get size(): number {
    let count = 0;
    for (const entry of this.entries.values()) if (entry.state.status === "ready") count++;
    return count;
  }

  private unwatch(id: number, listener: Listener) {
    const entry = this.entries.get(id);
    if (!entry) return;
    entry.listeners.delete(listener);
    if (entry.listeners.size > 0) return;
    const waiting = this.queue.indexOf(id);
    if (waiting >= 0) {
      // Nobody wants it any more and its fetch has not started: forget it.
      this.queue.splice(waiting, 1);
      this.entries.delete(id);
      return;
    }
    this.evict();
  }

  private pump() {
    while (!this.disposed && this.inFlight < this.concurrency && this.queue.length > 0) {
      const id = this.queue.shift()!;
      this.inFlight++;
      this.fetch(id).finally(() => {
        this.inFlight--;
        this.pump();
      });
    }
  }

  private async fetch(id: number) {
    let state: PictureState;
    try {
      const picture = await this.load(id);
      if (this.disposed || !this.entries.has(id)) return;
      const blob = picture instanceof Blob ? picture : new Blob([picture.bytes as BlobPart], { type: picture.mimeType });
      state = { status: "ready", url: this.createUrl(blob) };
    } catch {
      state = { status: "failed" };
    }
    const entry = this.entries.get(id);
    if (this.disposed || !entry) {
      if (state.status === "ready") this.revokeUrl(state.url);
      return;
    }
    entry.state = state;
    for (const listener of [...entry.listeners]) listener(state);
    this.evict();
  }

  /** Drops the least recently used settled entries nobody watches, down to the capacity. */
  private evict() {
    let settled = 0;
    for (const entry of this.entries.values()) if (entry.state.status !== "loading") settled++;
    if (settled <= this.capacity) return;
    const idle = [...this.entries.entries()]
      .filter(([, entry]) => entry.state.status !== "loading" && entry.listeners.size === 0)
      .sort(([, a], [, b]) => a.used - b.used);
    for (const [id, entry] of idle) {
      if (settled <= this.capacity) break;
      if (entry.state.status === "ready") this.revokeUrl(entry.state.url);
      this.entries.delete(id);
      settled--;
    }
  }
}
