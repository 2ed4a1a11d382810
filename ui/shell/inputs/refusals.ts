// Which money and quantity fields show a text they refused. Such a field still
// holds, with its owner, the last value it accepted, which the user no longer
// sees: a form must neither save, complete, autosave nor preview it. Every
// field reports here while it handles the change (not one render later, so a
// key pressed right after already finds it); a form asks before it submits.
import { useSyncExternalStore } from "react";

const refused = new Map<HTMLInputElement, string>();
const listeners = new Set<() => void>();
let version = 0;

/** Called by the fields only: the message the field shows for a refused text, or null once it shows a value. */
export function reportRefusal(field: HTMLInputElement, message: string | null) {
  if (message === null ? !refused.has(field) : refused.get(field) === message) return;
  if (message === null) refused.delete(field);
  else refused.set(field, message);
  version++;
  for (const listener of listeners) listener();
}

export interface RefusedField {
  field: HTMLInputElement;
  message: string;
}

/**
 * The first refused field in page order, among those inside the elements
 * that `within` selects (all of the page when left out).
 */
export function refusedField(within?: string): RefusedField | null {
  if (refused.size === 0) return null; // the usual case, asked on every render of a form
  const containers = within === undefined ? null : Array.from(document.querySelectorAll(within));
  let first: RefusedField | null = null;
  for (const [field, message] of refused) {
    if (!field.isConnected) continue;
    if (containers && !containers.some((container) => container.contains(field))) continue;
    if (!first || first.field.compareDocumentPosition(field) & Node.DOCUMENT_POSITION_PRECEDING) first = { field, message };
  }
  return first;
}

/**
 * What a form calls before it saves or completes: when a field inside
 * `within` refuses its text, the focus goes into it and its message is
 * returned for the form to show; null when the form may go on.
 */
export function refuseSubmit(within?: string): string | null {
  const found = refusedField(within);
  if (!found) return null;
  // Centred, so that no sticky bar of the form covers it.
  found.field.focus({ preventScroll: true });
  found.field.scrollIntoView?.({ block: "center" });
  return found.message;
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/**
 * For what a form shows (a total, a preview, an enabled button): re-renders
 * the caller whenever a field starts or stops refusing, and tells whether
 * the field with an id refuses.
 */
export function useRefusedFields(): { isRefused: (id: string) => boolean; any: (within?: string) => boolean } {
  useSyncExternalStore(subscribe, () => version);
  return {
    isRefused: (id) => {
      for (const field of refused.keys()) if (field.id === id && field.isConnected) return true;
      return false;
    },
    any: (within) => refusedField(within) !== null,
  };
}
