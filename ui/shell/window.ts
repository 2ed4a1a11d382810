// The desktop shell's window service, loaded on first use. The shell's
// events (the close request, the scans a print dialog held back) reach the
// page as "velm:shell-event" window events carrying the listener's id.
import { invokeCommand } from "./invoke";

const CLOSE_REQUESTED = "shell://close-requested";
const SCANNED_WHILE_PRINTING = "shell://scanned-while-printing";
const WINDOW_LABEL = "main";

interface ShellEventDetail {
  event: string;
  id: number;
  payload: unknown;
}

/**
 * Subscribes to the window's close request. While a listener exists the
 * program keeps the window open and leaves the decision to the page.
 */
export function listenCloseRequested(handler: () => void): Promise<() => void> {
  return listenShellEvent(CLOSE_REQUESTED, () => handler());
}

/**
 * Subscribes to the codes a barcode scanner typed while a print dialog was
 * open: the dialog never takes them, and they arrive here, in the order
 * scanned, once it has closed.
 */
export function listenScannedWhilePrinting(handler: (codes: string[]) => void): Promise<() => void> {
  return listenShellEvent(SCANNED_WHILE_PRINTING, (payload) => {
    const codes = (payload as { codes?: unknown } | null)?.codes;
    if (Array.isArray(codes)) handler(codes.filter((code): code is string => typeof code === "string"));
  });
}

async function listenShellEvent(name: string, handler: (payload: unknown) => void): Promise<() => void> {
  const listenerId = await invokeCommand("shell.event.listen", { event: name, target: WINDOW_LABEL });
  const onShellEvent = (event: Event) => {
    const detail = (event as CustomEvent<ShellEventDetail>).detail;
    if (detail && detail.event === name && detail.id === listenerId) handler(detail.payload);
  };
  window.addEventListener("velm:shell-event", onShellEvent);
  return () => {
    window.removeEventListener("velm:shell-event", onShellEvent);
    invokeCommand("shell.event.unlisten", { event: name, eventId: listenerId }).catch(() => undefined);
  };
}

/** Destroys the window, which ends the program. */
export function destroyCurrentWindow(): Promise<null> {
  return invokeCommand("shell.window.destroy", { label: WINDOW_LABEL });
}
