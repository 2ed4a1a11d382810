// The web view paints in software and repaints, in one piece, the box
// around all that changed in a frame: a scan that changed the cart, the tab's
// count and the checkout panel at once repainted nearly the whole window
// (about 40 ms), where each of them alone takes a few. So a scan's frame
// draws the cart and the emptied search field; the tabs follow in the first
// task after that frame, and the panel once the keys pause (PANEL_PAUSE_MS),
// in the first task after a frame: drawn beside the echo of the next scan's
// digits, the panel made each of them a repaint of the whole window again.
// Any other change draws them at once: what follows a key in the order's
// fields (the balance after the cash) must follow it.
import { useCallback, useEffect, useRef, useState } from "react";
import { useKeyEntry } from "../../shell/shortcuts/ShortcutProvider";
import { useAfterFrame } from "../../shell/useAfterFrame";
import { PANEL_PAUSE_MS } from "./timing";

/** What the tabs and the panel draw, each as of now or as it was before a scan. */
export interface DrawnAfterScan<T> {
  tabs: T;
  panel: T;
  /**
   * Runs a scan's change; the tabs and the panel keep `drawn` (what they drew
   * before it) a while, or an earlier scan's value that they still keep.
   */
  scan: (drawn: T, change: () => void) => void;
  /** Both draw the value as of now; does nothing inside `scan`'s change. */
  release: () => void;
}

/** What each part keeps while it lags behind, null when it draws the value as of now. */
interface Held<T> {
  tabs: { value: T } | null;
  panel: { value: T } | null;
}

const NONE = { tabs: null, panel: null };

export function useDrawnAfterScan<T>(value: T): DrawnAfterScan<T> {
  const [held, setHeld] = useState<Held<T>>(NONE);
  const queue = useAfterFrame();
  const scanning = useRef(false);
  // Whether a part keeps an older value: a key in the order's fields, with nothing kept, draws nothing here.
  const holding = useRef(false);
  // While the panel waits for the keys to pause: every key starts the pause again.
  const onKey = useRef<(() => void) | null>(null);
  const scan = useCallback((drawn: T, change: () => void) => {
    scanning.current = true;
    try {
      change();
    } finally {
      scanning.current = false;
    }
    holding.current = true;
    setHeld((h) => ({ tabs: h.tabs ?? { value: drawn }, panel: h.panel ?? { value: drawn } }));
  }, []);
  const release = useCallback(() => {
    if (scanning.current || !holding.current) return;
    holding.current = false;
    setHeld(NONE);
  }, []);

  useEffect(() => {
    if (held.tabs) {
      queue.schedule(() => setHeld((h) => ({ ...h, tabs: null })));
      return;
    }
    if (!held.panel) return;
    const caughtUp = () => {
      holding.current = false;
      setHeld(NONE);
    };
    let pause = setTimeout(() => queue.schedule(caughtUp), PANEL_PAUSE_MS);
    onKey.current = () => {
      queue.cancel();
      clearTimeout(pause);
      pause = setTimeout(() => queue.schedule(caughtUp), PANEL_PAUSE_MS);
    };
    return () => {
      clearTimeout(pause);
      onKey.current = null;
    };
  }, [held, queue]);
  useKeyEntry(() => onKey.current?.());

  return {
    tabs: held.tabs ? held.tabs.value : value,
    panel: held.panel ? held.panel.value : value,
    scan,
    release,
  };
}
