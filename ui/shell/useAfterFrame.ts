// Work that waits until the next frame is drawn: a key's own frame draws its
// echo alone, and what follows the text (the Products cards, the Purchases
// hits) is drawn in the first task after that frame. Only the latest task
// scheduled runs; a page cancels it when it settles the text another way.
import { useEffect, useMemo } from "react";

/** A view that draws no frames (hidden) still gets its task after this. */
const NO_FRAME_MS = 100;

export interface AfterFrame {
  /** Replaces any task still waiting. */
  schedule(task: () => void): void;
  cancel(): void;
}

export function afterFrameQueue(): AfterFrame {
  let frame = 0;
  let timer = 0;
  let guard = 0;
  const cancel = () => {
    cancelAnimationFrame(frame);
    window.clearTimeout(timer);
    window.clearTimeout(guard);
  };
  return {
    cancel,
    schedule(task) {
      cancel();
      const run = () => {
        cancel();
        task();
      };
      frame = requestAnimationFrame(() => {
        timer = window.setTimeout(run, 0);
      });
      guard = window.setTimeout(run, NO_FRAME_MS);
    },
  };
}

/** One queue for the component's life, cancelled when it unmounts. */
export function useAfterFrame(): AfterFrame {
  const queue = useMemo(afterFrameQueue, []);
  useEffect(() => queue.cancel, [queue]);
  return queue;
}
