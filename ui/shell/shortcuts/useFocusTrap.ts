// A dialog that owns the keyboard keeps the focus inside it: Tab and
// Shift+Tab cycle through its own controls, and a focus that lands outside
// (on the page underneath) is brought back. With two such dialogs open, only
// the one opened last holds the focus, so they never pull it from each other.
import { useEffect, type RefObject } from "react";

const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

const open: RefObject<HTMLElement | null>[] = [];

function focusablesIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE));
}

function onKeyDown(event: KeyboardEvent) {
  const root = open.at(-1)?.current;
  if (event.key !== "Tab" || !root) return;
  event.preventDefault();
  const items = focusablesIn(root);
  if (items.length === 0) {
    root.focus();
    return;
  }
  const index = items.indexOf(document.activeElement as HTMLElement);
  const next = event.shiftKey ? (index <= 0 ? items.length - 1 : index - 1) : (index + 1) % items.length;
  items[next].focus();
}

function onFocusIn(event: FocusEvent) {
  const root = open.at(-1)?.current;
  if (!root || !(event.target instanceof Node) || root.contains(event.target)) return;
  (focusablesIn(root)[0] ?? root).focus();
}

/** Keeps the focus inside `dialog` while the calling component is mounted. */
export function useFocusTrap(dialog: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    open.push(dialog);
    if (open.length === 1) {
      // Capture: the dialog decides about Tab before any element does.
      window.addEventListener("keydown", onKeyDown, true);
      document.addEventListener("focusin", onFocusIn);
    }
    return () => {
      open.splice(open.indexOf(dialog), 1);
      if (open.length === 0) {
        window.removeEventListener("keydown", onKeyDown, true);
        document.removeEventListener("focusin", onFocusIn);
      }
    };
  }, [dialog]);
}
