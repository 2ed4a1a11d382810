import { useEffect } from "react";
import { isDesktopShell } from "../invoke";
import { useLatest } from "../useLatest";

/**
 * Calls `onCode` for each code a barcode scanner typed while one of the
 * program's print dialogs was open, in the order scanned, once it closed:
 * the shell keeps such keys from the dialog (its Enter would print again).
 * One code a frame, as a scanner's codes come one after the other.
 */
export function useScannedWhilePrinting(onCode: (code: string) => void) {
  const latest = useLatest(onCode);
  useEffect(() => {
    if (!isDesktopShell()) return;
    let active = true;
    let unlisten: (() => void) | null = null;
    let queue = Promise.resolve();
    const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
    import("../window")
      .then((service) =>
        service.listenScannedWhilePrinting((codes) => {
          for (const code of codes)
            queue = queue.then(() => {
              if (active) latest(code);
              return nextFrame();
            });
        }),
      )
      .then(
        (stop) => {
          if (active) unlisten = stop;
          else stop();
        },
        () => undefined,
      );
    return () => {
      active = false;
      unlisten?.();
    };
  }, [latest]);
}
