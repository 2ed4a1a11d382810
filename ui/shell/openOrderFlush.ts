// The page-wide registry of open-order flushes. The Sales page registers one
// while it is mounted; the shell awaits them before a page switch and on
// close, the update flow before it prepares an install.

type Flush = () => Promise<unknown>;

const flushes = new Set<Flush>();

export function registerOpenOrderFlush(flush: Flush): () => void {
  flushes.add(flush);
  return () => {
    flushes.delete(flush);
  };
}

/** Runs every registered flush at once; rejects as soon as one rejects. Never times out. */
export function flushOpenOrders(): Promise<void> {
  return Promise.all([...flushes].map((flush) => flush())).then(() => undefined);
}
