// A barcode scanner is a keyboard: whenever the counter comes into view or
// changes its open order, the search field takes the focus, so the next scan
// lands in it, unless the cashier is typing in one of the counter's own
// fields or a dialog holds the keyboard.
import { useEffect } from "react";
import { isEditableElement, isModalDialogOpen } from "../../shell/shortcuts/registry";
import { SEARCH_FIELD_ID } from "./ProductSearch";

const COUNTER_SELECTOR = ".sales-counter";

/** Whether the search field should take the focus from `focused` now. */
export function wantsScanFocus(doc: Document): boolean {
  if (isModalDialogOpen(doc)) return false;
  const focused = doc.activeElement;
  return !(isEditableElement(focused) && focused?.closest(COUNTER_SELECTOR));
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
}
