// What the money and the quantity input share: the raw text shown while a
// text cannot be accepted, the component's own error (reported to the
// refusals a form checks before it submits), committing a value within the
// range, the caret rule after regrouping, pasting, the separator jump,
// selecting the text on focus, and the value before this typing.
//
// A typing begins when the field takes the focus or the page sets its value.
// While the field shows a text it refused, its owner holds the value from
// before that typing (never a prefix the keys passed through on the way), and
// leaving the field shows that value again: it is what the user last saw
// accepted. numericFields.ts hands the field to the rest of the page.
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
  typedThousands,
  trailingCurrencyMark,
  type NumericValue,
} from "./amount";
import { reportRefusal } from "./refusals";
import { registerNumericField } from "./numericFields";
import { useAfterFrame } from "../useAfterFrame";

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
  /** Called when a value or text was refused. */
  onRefused?: () => void;
  /**
   * The value as of now, which the field's renders may lag behind. Given, the
   * field puts its text into the input itself and a typed value draws nothing
   * in React until the first task after the key's frame; a value that differs
   * from the field's own was set by the page and shows at the next render.
   */
  valueNow?: () => NumericValue;
  /** A K in the typed text multiplies as the K key does (the money input: an input method composes the letter). */
  thousandsLetter?: boolean;
}

const formatted = (value: NumericValue) => (value === "" ? "" : formatNumber(value));

export function useNumericField(options: NumericFieldOptions) {
  const { min, max, valueNow } = options;
  const value = valueNow ? valueNow() : options.value;
  const inputRef = useRef<HTMLInputElement | null>(null);
  const [rawText, setRawText] = useState<string | null>(null);
  const [ownError, setOwnError] = useState<string | null>(null);
  // Digits to stand right of the caret after the next redraw; with none, the
  // characters of a typed currency mark that stood right of it.
  const pendingCaret = useRef<{ digits: number; tail: number } | null>(null);
  const pendingSelect = useRef<number | null>(null);
  const [, setRedraw] = useState(0);
  const latest = useRef(options);
  latest.current = options;
  // The value this field last reported or was given: one that differs was set by the page.
  const known = useRef<NumericValue>(value);
  // Whether the last render showed the value formatted (no raw text, no error).
  const plainShown = useRef(true);
  // The value the owner held when this typing began: what a refusal gives back.
  const typingStart = useRef<NumericValue>(value);
  // Whether the field shows a text it refused, as of now (the state lags a render).
  const refusing = useRef(false);
  // While an input method composes, it holds the field's text: writing into
  // it ends the composition in the page but not in the input method, which
  // then types its whole text again at the next key. The value is taken as
  // typed meanwhile, and the text written once the composition ends.
  const composing = useRef(false);
  // How many values the field has reported; a render that came before the
  // latest report holds a value the field has already left behind, which
  // its effects must not take for one the page set.
  const reported = useRef(0);
  const reportedBeforeRender = reported.current;
  const later = useAfterFrame();

  // A value set by the page always shows formatted, and ends a refusal.
  const takePageValue = useCallback((next: NumericValue) => {
    known.current = next;
    typingStart.current = next;
    refusing.current = false;
    setRawText(null);
    setOwnError(null);
    if (inputRef.current) reportRefusal(inputRef.current, null);
  }, []);
  useEffect(() => {
    if (value !== known.current && reported.current === reportedBeforeRender) takePageValue(value);
  }, [value, takePageValue, reportedBeforeRender]);

  // A field that leaves the page refuses nothing any more.
  useEffect(() => {
    const input = inputRef.current;
    return () => {
      if (pendingSelect.current !== null) window.clearTimeout(pendingSelect.current);
      if (input) reportRefusal(input, null);
    };
  }, []);

  const shownText = rawText ?? formatted(value);

  // A field that keeps its own text: the page's value, and what a render shows, go into the input here.
  useLayoutEffect(() => {
    const input = inputRef.current;
    if (!valueNow || !input) return;
    let text = shownText;
    if (value !== known.current && reported.current === reportedBeforeRender) {
      takePageValue(value);
      text = formatted(value);
    }
    plainShown.current = rawText === null && ownError === null;
    if (input.value !== text && !composing.current) input.value = text;
  }, [valueNow, value, shownText, rawText, ownError, takePageValue, reportedBeforeRender]);

  // Runs before paint: put the caret back behind the same digit.
  useLayoutEffect(() => {
    const input = inputRef.current;
    const pending = pendingCaret.current;
    if (pending === null || !input) return;
    pendingCaret.current = null;
    if (document.activeElement !== input) return;
    const caret = pending.digits > 0 ? caretForDigitsRight(input.value, pending.digits) : input.value.length - pending.tail;
    input.setSelectionRange(caret, caret);
  });

  const refuse = useCallback((text: string, message: string) => {
    setRawText(text);
    setOwnError(message);
    refusing.current = true;
    if (inputRef.current) reportRefusal(inputRef.current, message);
    latest.current.onRefused?.();
    // The owner goes back to the value from before this typing, not the prefix it passed through.
    const start = typingStart.current;
    if (known.current !== start) {
      known.current = start;
      reported.current++;
      latest.current.onValueChange(start);
    }
  }, []);

  /** Gives true when the value was accepted and reported. */
  const commit = useCallback(
    (next: NumericValue, raw?: { text: string; caret?: number; shown?: string }, offer = false): boolean => {
      const { onValueChange, onAccepted } = latest.current;
      if (next !== "" && (next < min || next > max)) {
        refuse(raw ? (raw.shown ?? raw.text) : formatNumber(next), next > max ? messages.aboveMax(max) : messages.belowMin(min));
        return false;
      }
      if (raw?.shown !== undefined) {
        // Composing: the text stays as the input method has it.
        setRawText(raw.shown);
        setOwnError(null);
        if (inputRef.current) reportRefusal(inputRef.current, null);
        known.current = next;
        refusing.current = false;
        onAccepted?.(next, false);
        reported.current++;
        onValueChange(next);
        return true;
      }
      // A typed currency mark stays in view while typing goes on, so a digit
      // typed after it is refused as the typed text reads ("12đ3").
      const mark = raw ? trailingCurrencyMark(raw.text) : "";
      const caret = raw ? (raw.caret ?? raw.text.length) : 0;
      const digits = raw ? digitsRightOf(raw.text, caret) : 0;
      const input = inputRef.current;
      if (latest.current.valueNow && input && mark === "" && plainShown.current) {
        // The field's own text: formatted and the caret placed now, drawn in React after the frame.
        const text = formatted(next);
        // A typed text that needs no regrouping keeps the caret where typing left it.
        const regrouped = input.value !== text;
        if (regrouped) input.value = text;
        if ((regrouped || !raw) && document.activeElement === input) {
          const at = digits > 0 ? caretForDigitsRight(text, digits) : text.length;
          input.setSelectionRange(at, at);
        }
        known.current = next;
        refusing.current = false;
        if (document.activeElement !== input) typingStart.current = next;
        later.schedule(() => setRedraw((n) => n + 1));
        onAccepted?.(next, offer);
        reported.current++;
        onValueChange(next);
        return true;
      }
      pendingCaret.current = { digits, tail: raw && digits === 0 ? Math.min(mark.length, raw.text.length - caret) : 0 };
      setRedraw((n) => n + 1);
      setRawText(mark === "" ? null : formatted(next) + mark);
      setOwnError(null);
      if (inputRef.current) reportRefusal(inputRef.current, null);
      known.current = next;
      refusing.current = false;
      if (document.activeElement !== inputRef.current) typingStart.current = next;
      onAccepted?.(next, offer);
      reported.current++;
      onValueChange(next);
      return true;
    },
    [min, max, refuse, later],
  );

  const cancelPendingSelect = useCallback(() => {
    if (pendingSelect.current === null) return false;
    window.clearTimeout(pendingSelect.current);
    pendingSelect.current = null;
    return true;
  }, []);

  /**
   * The field's keydown, before anything else handles it: a key that comes
   * before the selection that focusing asked for (a busy page runs that timer
   * late) makes it now, so the key replaces the text as it would have after
   * the timer, and the late timer cannot select over what is typed.
   */
  const handleKeyArrival = useCallback(
    (event: KeyboardEvent<HTMLInputElement>) => {
      if (cancelPendingSelect()) event.currentTarget.select();
    },
    [cancelPendingSelect],
  );

  const handleChange = useCallback(
    (event: Pick<ChangeEvent<HTMLInputElement>, "target">, offerFor: (text: string) => boolean) => {
      cancelPendingSelect();
      const typed = event.target.value;
      const typedCaret = event.target.selectionStart ?? typed.length;
      const { text, caret } = latest.current.thousandsLetter ? typedThousands(typed, typedCaret) : { text: typed, caret: typedCaret };
      const parsed = parseTypedAmount(text);
      if (parsed.status === "error") return refuse(composing.current ? typed : text, parsed.message);
      const next = parsed.status === "empty" ? "" : parsed.value;
      if (composing.current) commit(next, { text, shown: typed });
      else commit(next, { text, caret }, offerFor(text));
    },
    [commit, refuse, cancelPendingSelect],
  );

  // Whether a typed text may earn the thousands suggestion (bindInput sets it).
  const textOffer = useRef<(text: string) => boolean>(() => false);

  // The end of a composition: its text is read as typed, and written now.
  useEffect(() => {
    const input = inputRef.current;
    if (!input) return;
    const start = () => {
      composing.current = true;
    };
    const end = () => {
      composing.current = false;
      handleChange({ target: input }, textOffer.current);
    };
    input.addEventListener("compositionstart", start);
    input.addEventListener("compositionend", end);
    return () => {
      input.removeEventListener("compositionstart", start);
      input.removeEventListener("compositionend", end);
    };
  }, [handleChange]);

  // A field that keeps its own text takes its typing here and no further:
  // React's change handling rewrites an input's name and type on every change.
  const ownText = valueNow !== undefined;
  useEffect(() => {
    const input = inputRef.current;
    if (!ownText || !input) return;
    const onInput = (event: Event) => {
      event.stopPropagation();
      handleChange({ target: input }, textOffer.current);
    };
    input.addEventListener("input", onInput);
    return () => input.removeEventListener("input", onInput);
  }, [ownText, handleChange]);

  const handlePaste = useCallback(
    (event: ClipboardEvent<HTMLInputElement>) => {
      cancelPendingSelect();
      latest.current.onPaste?.(event);
      if (event.defaultPrevented) return;
      event.preventDefault();
      const text = event.clipboardData.getData("text");
      const parsed = parsePastedAmount(text);
      if (parsed.status === "error") return refuse(text, parsed.message);
      commit(parsed.status === "empty" ? "" : parsed.value);
    },
    [commit, refuse, cancelPendingSelect],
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

  const handleFocus = useCallback(
    (event: FocusEvent<HTMLInputElement>) => {
      if (!refusing.current) typingStart.current = known.current;
      latest.current.onFocus?.(event);
      const input = event.currentTarget;
      cancelPendingSelect();
      pendingSelect.current = window.setTimeout(() => {
        pendingSelect.current = null;
        if (document.activeElement === input) input.select();
      }, 0);
    },
    [cancelPendingSelect],
  );

  /** Shows the value from before this typing, whatever the field shows; a new typing begins from it. */
  const restore = useCallback(() => {
    const start = typingStart.current;
    refusing.current = false;
    setRawText(null);
    setOwnError(null);
    setRedraw((n) => n + 1);
    const input = inputRef.current;
    if (input) {
      reportRefusal(input, null);
      if (latest.current.valueNow) input.value = formatted(start);
    }
    if (known.current !== start) {
      known.current = start;
      reported.current++;
      latest.current.onValueChange(start);
    }
  }, []);

  /** Leaving the field shows an accepted value formatted (a typed currency mark goes), a refused text the value before it. */
  const handleBlur = useCallback(() => {
    cancelPendingSelect();
    if (refusing.current) restore();
    else setRawText(null);
    typingStart.current = known.current;
  }, [cancelPendingSelect, restore]);

  // What the rest of the page may do with the field: read the value before
  // this typing, go back to it, or write a value as the page setting it would.
  useEffect(() => {
    const input = inputRef.current;
    if (!input) return;
    return registerNumericField(input, {
      valueBeforeTyping: () => typingStart.current,
      refusing: () => refusing.current,
      restore,
      write: (next) => {
        const accepted = commit(next);
        if (accepted) typingStart.current = next;
        return accepted;
      },
    });
  }, [restore, commit]);

  const focusNextFrame = useCallback(() => {
    requestAnimationFrame(() => inputRef.current?.focus());
  }, []);

  return {
    inputRef,
    ownText,
    textOffer,
    rawText,
    ownError,
    shownText,
    commit,
    handleChange,
    handlePaste,
    handleSeparatorJump,
    handleFocus,
    handleKeyArrival,
    handleBlur,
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
  field.textOffer.current = offerFor;
  return {
    ref: (node: HTMLInputElement | null) => {
      field.inputRef.current = node;
      assignRef(ref, node);
    },
    type: "text",
    inputMode: "numeric" as const,
    autoComplete: "off",
    ...(field.ownText ? { defaultValue: field.shownText } : { value: field.shownText }),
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
