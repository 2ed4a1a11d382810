// The money and quantity fields as the rest of a page reaches them, by their
// input element: a shortcut that fills a field (the exact cash) writes
// through the field, so the field shows the value whatever it held, and what
// takes typed characters back out of a field goes to the value it held
// before this typing.
import type { NumericValue } from "./amount";

export interface NumericFieldHandle {
  /** The value the field's owner held when this typing began (the focus, or the page's last value). */
  valueBeforeTyping: () => NumericValue;
  /** Whether the field shows a text it refused. */
  refusing: () => boolean;
  /** Shows the value from before this typing and gives it to the owner; the refused text and its message go. */
  restore: () => void;
  /**
   * Shows the value and gives it to the owner, as a value the page sets, whatever the field
   * showed; false when it lies outside the field's range (the field then refuses it as typed).
   */
  write: (value: NumericValue) => boolean;
}

const fields = new WeakMap<Element, NumericFieldHandle>();

/** Called by the fields only; gives the function that removes the field. */
export function registerNumericField(input: HTMLInputElement, handle: NumericFieldHandle): () => void {
  fields.set(input, handle);
  return () => {
    if (fields.get(input) === handle) fields.delete(input);
  };
}

/** The money or quantity field whose input element this is, if it is one. */
export function numericFieldOf(element: Element | null | undefined): NumericFieldHandle | undefined {
  return element ? fields.get(element) : undefined;
}
