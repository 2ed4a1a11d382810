// Product pictures, read only for the products on screen and a few at a
// time. A picture that cannot be read is remembered as failed: its product
// keeps its placeholder and nothing else is held up or failed by it.
import type { ProductImageData } from "../../shell/records";

export const PICTURES_AT_ONCE = 3;

export type PictureState = { status: "loaded"; url: string } | { status: "failed" } | { status: "pending" };

export interface PictureLoaderOptions {
  read: (imageId: number) => Promise<ProductImageData>;
  makeUrl: (data: ProductImageData) => string;
  releaseUrl: (url: string) => void;
  /** Called whenever a picture was loaded or failed. */
  onChange: () => void;
  concurrency?: number;
}

export interface PictureLoader {
  /** Queues the pictures not yet asked for; the ones asked first are read first. */
  want(imageIds: readonly number[]): void;
  stateOf(imageId: number): PictureState | undefined;
  /** Releases every address; reads still running release theirs when they end. */
  dispose(): void;
}

export function createPictureLoader(options: PictureLoaderOptions): PictureLoader {
  const limit = options.concurrency ?? PICTURES_AT_ONCE;
  const states = new Map<number, PictureState>();
  const queue: number[] = [];
  let running = 0;
  let disposed = false;

  function pump() {
    while (!disposed && running < limit && queue.length > 0) {
      const imageId = queue.shift() as number;
      running++;
      options
        .read(imageId)
        .then(
          (data) => {
            const url = options.makeUrl(data);
            if (disposed) options.releaseUrl(url);
            else states.set(imageId, { status: "loaded", url });
          },
          () => {
            if (!disposed) states.set(imageId, { status: "failed" });
          },
        )
        .finally(() => {
          running--;
          if (disposed) return;
          options.onChange();
          pump();
        });
    }
  }

  return {
    want(imageIds) {
      if (disposed) return;
      for (const imageId of imageIds) {
        if (states.has(imageId)) continue;
        states.set(imageId, { status: "pending" });
        queue.push(imageId);
      }
      pump();
    },
    stateOf: (imageId) => states.get(imageId),
    dispose() {
      disposed = true;
      queue.length = 0;
      for (const state of states.values()) if (state.status === "loaded") options.releaseUrl(state.url);
      states.clear();
    },
  };
}
