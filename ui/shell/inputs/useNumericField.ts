// What the money and the quantity input share: the raw text shown while a
// text cannot be accepted, the component's own error, committing a value
// within the range, the caret rule after regrouping, pasting, the separator
// jump and selecting the text on focus.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ChangeEvent,
  type ClipboardEvent,
  type FocusEvent,
  type InputHTMLAttributes,
  type KeyboardEvent,
} from "react";
import {
  caretForDigitsRight,
  digitsRightOf,
  formatNumber,
  messages,
  parsePastedAmount,
  parseTypedAmount,
  separatorJump,
  type NumericValue,
} from "./amount";

type PassedOn = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "defaultValue" | "onChange" | "min" | "max" | "step" | "type" | "onFocus" | "onBlur" | "onKeyDown" | "onPaste"
>;

/** What the money and the quantity input both take; the rest goes to their <input>. */
export interface NumericInputProps extends PassedOn {
  value: NumericValue;
  onValueChange: (value: NumericValue) => void;
  min?: number;
  max?: number;
  invalid?: boolean;
  error?: string;
  variant?: "regular" | "compact" | "prominent";
  className?: string;
  placeholder?: string;
  disabled?: boolean;
  onFocus?: (event: FocusEvent<HTMLInputElement>) => void;
  onKeyDown?: (event: KeyboardEvent<HTMLInputElement>) => void;
  onPaste?: (event: ClipboardEvent<HTMLInputElement>) => void;
  "aria-describedby"?: string;
}

export interface NumericFieldOptions {
  value: NumericValue;
  onValueChange: (value: NumericValue) => void;
  min: number;
  max: number;
  onFocus?: (event: FocusEvent<HTMLInputElement>) => void;
  onPaste?: (event: ClipboardEvent<HTMLInputElement>) => void;
  /** Called after a value was accepted; `offer` says whether typing may suggest thousands. */
  onAccepted?: (value: NumericValue, offer: boolean) => void;
  /** Called, while the change is handled, with the text shown and refused. */
  onRefused?: (text: string) => void;
}

export function useNumericField(options: NumericFieldOptions) {
  const { value, min, max } = options;
  const inputRef = useRef<HTMLInputElement | null>(null);
  const [rawText, setRawText] = useState<string | null>(null);
  const [ownError, setOwnError] = useState<string | null>(null);
  const pendingCaret = useRef<number | null>(null);
  const [, setRedraw] = useState(0);
  const latest = useRef(options);
  latest.current = options;

  // A value set by the page always shows formatted.
  useEffect(() => {
    setRawText(null);
    setOwnError(null);
  }, [value]);

  const shownText = rawText ?? (value === "" ? "" : formatNumber(value));

  // Runs before paint: put the caret back behind the same digit.
  useLayoutEffect(() => {
    const input = inputRef.current;
    const digits = pendingCaret.current;
    if (digits === null || !input) return;
    pendingCaret.current = null;
    if (document.activeElement !== input) return;
    const caret = caretForDigitsRight(input.value, digits);
    input.setSelectionRange(caret, caret);
  });

  /** Gives true when the value was accepted and reported. */
  const commit = useCallback(
    (next: NumericValue, raw?: { text: string; caret?: number }, offer = false): boolean => {
      const { onValueChange, onAccepted, onRefused } = latest.current;
      if (next !== "" && (next < min || next > max)) {
        const text = raw ? raw.text : formatNumber(next);
        setRawText(text);
        setOwnError(next > max ? messages.aboveMax(max) : messages.belowMin(min));
        onRefused?.(text);
        return false;
      }
      pendingCaret.current = raw ? digitsRightOf(raw.text, raw.caret ?? raw.text.length) : 0;
      setRedraw((n) => n + 1);
      setRawText(null);
      setOwnError(null);
      onAccepted?.(next, offer);
      onValueChange(next);
      return true;
    },
    [min, max],
  );

  const refuse = useCallback((text: string, message: string) => {
    setRawText(text);
    setOwnError(message);
    latest.current.onRefused?.(text);
  }, []);

  const handleChange = useCallback(
    (event: ChangeEvent<HTMLInputElement>, offerFor: (text: string) => boolean) => {
      const text = event.target.value;
      const parsed = parseTypedAmount(text);
      if (parsed.status === "error") return refuse(text, parsed.message);
      const next = parsed.status === "empty" ? "" : parsed.value;
      commit(next, { text, caret: event.target.selectionStart ?? text.length }, offerFor(text));
    },
    [commit, refuse],
  );

  const handlePaste = useCallback(
    (event: ClipboardEvent<HTMLInputElement>) => {
      latest.current.onPaste?.(event);
      if (event.defaultPrevented) return;
      event.preventDefault();
      const text = event.clipboardData.getData("text");
      const parsed = parsePastedAmount(text);
      if (parsed.status === "error") return refuse(text, parsed.message);
      commit(parsed.status === "empty" ? "" : parsed.value);
    },
    [commit, refuse],
  );

  /** Backspace/Delete next to a separator; true when it handled the key. */
  const handleSeparatorJump = useCallback(
    (event: KeyboardEvent<HTMLInputElement>, offerFor: (text: string) => boolean): boolean => {
      if (event.key !== "Backspace" && event.key !== "Delete") return false;
      if (event.ctrlKey || event.altKey || event.metaKey) return false;
      const input = event.currentTarget;
      const jumped = separatorJump(input.value, input.selectionStart ?? 0, input.selectionEnd ?? 0, event.key);
      if (!jumped) return false;
      event.preventDefault();
      const parsed = parseTypedAmount(jumped.text);
      if (parsed.status === "error") return true;
      const next = parsed.status === "empty" ? "" : parsed.value;
      commit(next, { text: jumped.text, caret: jumped.caret }, next !== "" && offerFor(jumped.text));
      return true;
    },
    [commit],
  );

  const handleFocus = useCallback((event: FocusEvent<HTMLInputElement>) => {
    latest.current.onFocus?.(event);
    const input = event.currentTarget;
    window.setTimeout(() => {
      if (document.activeElement === input) input.select();
    }, 0);
  }, []);

  const focusNextFrame = useCallback(() => {
    requestAnimationFrame(() => inputRef.current?.focus());
  }, []);

  return {
    inputRef,
    rawText,
    ownError,
    shownText,
    commit,
    handleChange,
    handlePaste,
    handleSeparatorJump,
    handleFocus,
    focusNextFrame,
  };
}

type NumericField = ReturnType<typeof useNumericField>;

interface BoundInput {
  /** The page's own ref, joined with the field's. */
  ref: React.Ref<HTMLInputElement> | undefined;
  /** Whether a typed text may earn the thousands suggestion. */
  offerFor: (text: string) => boolean;
  invalid: boolean;
  shownError: string | null;
}

/** What the money and the quantity input both give their <input>: the field's text, its handlers and the refs. */
export function bindInput(field: NumericField, { ref, offerFor, invalid, shownError }: BoundInput) {
  return {
    ref: (node: HTMLInputElement | null) => {
      field.inputRef.current = node;
      assignRef(ref, node);
    },
    type: "text",
    inputMode: "numeric" as const,
    autoComplete: "off",
    value: field.shownText,
    "aria-invalid": invalid || shownError !== null ? true : undefined,
    onChange: (event: ChangeEvent<HTMLInputElement>) => field.handleChange(event, offerFor),
    onPaste: field.handlePaste,
    onFocus: field.handleFocus,
  };
}

/** The wrapper's classes: the kind, the variant and the states. */
export function numericClasses(kind: "money" | "quantity", variant: string, states: { invalid: boolean; disabled: boolean; stepper?: boolean }, className: string) {
  return [
    "numeric-input",
    `numeric-input--${kind}`,
    `numeric-input--${variant}`,
    states.stepper ? "has-stepper" : "",
    states.invalid ? "is-invalid" : "",
    states.disabled ? "is-disabled" : "",
    className,
  ]
    .filter(Boolean)
    .join(" ");
}

/** Joins the page's ref with the component's own. */
export function assignRef<T>(ref: React.Ref<T> | undefined, node: T | null) {
  if (typeof ref === "function") ref(node);
  else if (ref) (ref as React.MutableRefObject<T | null>).current = node;
}

export function joinIds(...ids: (string | undefined | false | null)[]): string | undefined {
  const joined = ids.filter(Boolean).join(" ");
  return joined === "" ? undefined : joined;
}
