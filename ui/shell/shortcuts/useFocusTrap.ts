// A dialog that owns the keyboard keeps the focus inside it: Tab and
// Shift+Tab cycle through its own controls, and a focus that lands outside
// (on the page underneath) is brought back. With two such dialogs open, only
// the one opened last holds the focus, so they never pull it from each other.
// The focus a dialog gives on opening always shows its ring, and closing it
// gives the focus back to where it was, so a scan after a dialog lands where
// the one before it did.
import { useEffect, useState, type RefObject } from "react";
import { keyOfEvent } from "./keys";

// Tab stops only: a control taken out of the tab order (tabindex -1, like the
// money field's "000" button) is never one.
const FOCUSABLE = ["button:not([disabled])", "input:not([disabled])", "select:not([disabled])", "textarea:not([disabled])", "a[href]", "[tabindex]"]
  .map((selector) => `${selector}:not([tabindex="-1"])`)
  .join(", ");

/** Marks an element whose focus shows its ring whatever moved it there. */
export const FOCUS_RING_ATTRIBUTE = "data-focus-ring";

const open: RefObject<HTMLElement | null>[] = [];

function focusablesIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((element) => !element.closest("[hidden], [inert]"));
}

// Bubble phase: a control inside the dialog decides about Tab first (the
// money field applies its suggestion on Tab and cancels the key).
function onKeyDown(event: KeyboardEvent) {
  const root = open.at(-1)?.current;
  if (event.defaultPrevented || keyOfEvent(event) !== "Tab" || !root) return;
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

// A text field always shows its ring (and some draw it on their wrapper).
const RINGED_BY_BROWSER = 'input:not([type="checkbox"]):not([type="radio"]), textarea, [contenteditable="true"]';

function showRing(element: Element) {
  if (!(element instanceof HTMLElement) || element.hasAttribute(FOCUS_RING_ATTRIBUTE)) return;
  if (element.matches(RINGED_BY_BROWSER)) return;
  element.setAttribute(FOCUS_RING_ATTRIBUTE, "");
  element.addEventListener("blur", () => element.removeAttribute(FOCUS_RING_ATTRIBUTE), { once: true });
}

/**
 * The browser shows no ring for a focus set by a script after a mouse action;
 * a dialog opened by a click would hide where Enter goes. Until the user acts
 * inside the dialog, each focus it gives itself is marked to show its ring.
 */
function markOpeningFocus(root: HTMLElement): () => void {
  const mark = (element: EventTarget | null) => {
    if (element instanceof Element && element !== root && root.contains(element)) showRing(element);
  };
  mark(document.activeElement);
  const onFocus = (event: FocusEvent) => mark(event.target);
  const stop = () => {
    root.removeEventListener("focusin", onFocus);
    root.removeEventListener("mousedown", stop, true);
    root.removeEventListener("keydown", stop, true);
  };
  root.addEventListener("focusin", onFocus);
  root.addEventListener("mousedown", stop, true);
  root.addEventListener("keydown", stop, true);
  return stop;
}

/**
 * Back to the element that had the focus before the dialog opened, unless the
 * focus has gone somewhere else since (a page that moves it on purpose) or
 * that element is gone.
 */
function giveFocusBack(to: Element | null, root: HTMLElement | null) {
  const now = document.activeElement;
  const dropped = now === null || now === document.body || (root !== null && root.contains(now));
  if (!dropped || !(to instanceof HTMLElement) || !to.isConnected || to === document.body) return;
  to.focus({ preventScroll: true });
}

/** Keeps the focus inside `dialog` while the calling component is mounted. */
export function useFocusTrap(dialog: RefObject<HTMLElement | null>): void {
  // Read while the dialog is first drawn: before anything inside it (an
  // autofocused field) can have taken the focus.
  const [opener] = useState(() => document.activeElement);
  useEffect(() => {
    open.push(dialog);
    if (open.length === 1) {
      window.addEventListener("keydown", onKeyDown);
      document.addEventListener("focusin", onFocusIn);
    }
    const root = dialog.current;
    const stopMarking = root ? markOpeningFocus(root) : undefined;
    return () => {
      stopMarking?.();
      open.splice(open.indexOf(dialog), 1);
      if (open.length === 0) {
        window.removeEventListener("keydown", onKeyDown);
        document.removeEventListener("focusin", onFocusIn);
      }
      giveFocusBack(opener, root);
    };
  }, [dialog, opener]);
}
