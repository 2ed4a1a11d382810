// One action at a time: `begin` refuses while another action runs (a double
// press, a shortcut during a save), `end` lets the next one start.
import { useCallback, useRef, useState } from "react";

/** `onBegin` runs each time an action may start (e.g. to clear the last error). */
export function useBusyGuard(onBegin?: () => void) {
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const latest = useRef(onBegin);
  latest.current = onBegin;
  const begin = useCallback(() => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    latest.current?.();
    return true;
  }, []);
  const end = useCallback(() => {
    running.current = false;
    setBusy(false);
  }, []);
  /** Whether an action runs now, before the page has drawn its start: for what must not even ask. */
  const isBusy = useCallback(() => running.current, []);
  return { busy, begin, end, isBusy };
}
