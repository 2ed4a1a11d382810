// The desktop shell's window service, loaded on first use. The close request
// reaches the page as a window event carrying the listener's id.
import { invokeCommand } from "./invoke";

const CLOSE_REQUESTED = "shell://close-requested";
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
export async function listenCloseRequested(handler: () => void): Promise<() => void> {
  const listenerId = await invokeCommand("shell.event.listen", { event: CLOSE_REQUESTED, target: WINDOW_LABEL });
  const onShellEvent = (event: Event) => {
    const detail = (event as CustomEvent<ShellEventDetail>).detail;
    if (detail && detail.event === CLOSE_REQUESTED && detail.id === listenerId) handler();
  };
  window.addEventListener("velm:shell-event", onShellEvent);
  return () => {
    window.removeEventListener("velm:shell-event", onShellEvent);
    invokeCommand("shell.event.unlisten", { event: CLOSE_REQUESTED, eventId: listenerId }).catch(() => undefined);
  };
}

/** Destroys the window, which ends the program. */
export function destroyCurrentWindow(): Promise<null> {
  return invokeCommand("shell.window.destroy", { label: WINDOW_LABEL });
}
