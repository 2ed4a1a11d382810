// A barcode scanner is a keyboard: whenever the counter comes into view or
// changes its open order, the search field takes the focus, so the next scan
// lands in it, unless the cashier is typing in one of the counter's own
// fields or a dialog holds the keyboard. A character typed while the focus
// rests on something that takes no typing (a button or the print check box
// after a click, the page itself) goes to the search field too.
import { useEffect } from "react";
import { useKeyEntry } from "../../shell/shortcuts/ShortcutProvider";
import { isEditableElement, isModalDialogOpen } from "../../shell/shortcuts/registry";
import { SEARCH_FIELD_ID } from "./ProductSearch";

const COUNTER_SELECTOR = ".sales-counter";

/** Whether the search field should take the focus from `focused` now. */
export function wantsScanFocus(doc: Document): boolean {
  if (isModalDialogOpen(doc)) return false;
  const focused = doc.activeElement;
  return !(isEditableElement(focused) && focused?.closest(COUNTER_SELECTOR));
}

/** A key that types a character into a field (a digit or letter of a code); Space presses buttons instead. */
function typesCharacter(event: KeyboardEvent): boolean {
  return event.key.length === 1 && event.key !== " " && !event.ctrlKey && !event.altKey && !event.metaKey;
}

/** Focuses the search field on the next frame after `orderId` or `shown` changes. */
export function useScanFocus(shown: boolean, orderId: string | undefined): void {
  useEffect(() => {
    if (!shown) return;
    const frame = requestAnimationFrame(() => {
      const field = document.getElementById(SEARCH_FIELD_ID);
      if (field && field !== document.activeElement && wantsScanFocus(document)) field.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [shown, orderId]);

  // After the shortcuts and the scans have decided: a key one of them took is not text.
  useKeyEntry(({ event, taken }) => {
    if (taken || !typesCharacter(event) || isEditableElement(event.target)) return;
    const field = document.getElementById(SEARCH_FIELD_ID);
    // The browser types the key into whatever holds the focus once this handler is done.
    if (field && wantsScanFocus(document)) field.focus();
  }, shown);
}
