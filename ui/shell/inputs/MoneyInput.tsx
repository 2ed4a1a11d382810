import {
  forwardRef,
  useDeferredValue,
  useEffect,
  useId,
  useLayoutEffect,
  useReducer,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
} from "react";
import { ShortcutKey } from "../shortcuts/ShortcutKey";
import { formatMoneyIn } from "../format";
import { MAX_SAFE_AMOUNT, formatNumber, readAmountInWords, type NumericValue } from "./amount";
import { bindInput, joinIds, numericClasses, useNumericField, type NumericInputProps } from "./useNumericField";

export interface MoneyInputProps extends NumericInputProps {
  showSuggestion?: boolean;
  showThousandsAction?: boolean;
  showReading?: boolean;
  /** The value as of now: the field keeps its own text and a key draws it alone (see useNumericField). */
  valueNow?: () => NumericValue;
  onBlur?: (event: FocusEvent<HTMLInputElement>) => void;
}

const READING_DELAY_MS = 400;

/** Typed text may earn the thousands suggestion only when it is plain digits. */
const plainDigits = (text: string) => !/[.\p{White_Space}₫đĐ]/u.test(text);

export const MoneyInput = forwardRef<HTMLInputElement, MoneyInputProps>(function MoneyInput(props, ref) {
  const {
    value: givenValue,
    onValueChange,
    valueNow,
    min = 0,
    max = MAX_SAFE_AMOUNT,
    invalid = false,
    error,
    variant = "regular",
    className = "",
    showSuggestion = true,
    showThousandsAction = variant !== "compact",
    showReading = variant !== "compact",
    placeholder = "Nhập số tiền",
    disabled = false,
    onFocus,
    onBlur,
    onKeyDown,
    onPaste,
    "aria-describedby": describedBy,
    ...rest
  } = props;

  const value = valueNow ? valueNow() : givenValue;
  const [drawnOffer, setDrawnOffer] = useState<number | null>(null);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  // With its own text the field's offer is as of now: a key that brings or
  // changes it draws it after the frame (its local keys, Tab and Esc, are set
  // on the box at once); one that takes a shown offer away hides it at once.
  const offer = useRef<number | null>(null);
  const offerShown = useRef(false);
  const box = useRef<HTMLDivElement>(null);
  const suggestionBase = valueNow ? offer.current : drawnOffer;
  const setLocalKeys = (offered: boolean) => {
    const keys = offered ? "k escape tab" : "k";
    if (box.current && box.current.getAttribute("data-local-shortcuts") !== keys) box.current.setAttribute("data-local-shortcuts", keys);
  };
  const setSuggestionBase = (base: number | null, drawNow = true, amount = valueNow?.()) => {
    const changed = base !== offer.current;
    offer.current = base;
    if (amount !== undefined) setLocalKeys(offers(base, amount));
    if (!drawNow) return;
    if (!valueNow) setDrawnOffer(base);
    else if (changed || offerShown.current) redraw();
  };
  const [reading, setReading] = useState<{ amount: number; words: string } | null>(null);

  const field = useNumericField({
    value,
    valueNow,
    onValueChange,
    min,
    max,
    onFocus,
    onPaste,
    thousandsLetter: true,
    onAccepted: (next, offered) => {
      const base = offered && next !== "" && next >= 1 && next <= 999 ? next : null;
      // The page takes the value after this: the offer is for `next`.
      setSuggestionBase(base, !valueNow || (offerShown.current && !offers(base, next)), valueNow && next);
    },
    onRefused: () => setSuggestionBase(null),
  });

  const ids = useId();
  const suggestionId = `${ids}-suggestion`;
  const errorId = `${ids}-error`;
  const readingId = `${ids}-reading`;

  const shownError = field.ownError ?? error ?? null;
  const offers = (base: number | null, amount: NumericValue) =>
    showSuggestion && base !== null && base === amount && base >= 1 && base <= 999 && !invalid && field.ownError === null;
  const suggestionShown = offers(suggestionBase, value);
  offerShown.current = suggestionShown;
  // Set on the box, not as React's attribute: a key sets it between renders.
  useLayoutEffect(() => setLocalKeys(suggestionShown));
  /** The suggestion as of now, for the keys that act on it. */
  const offeredNow = () => (valueNow ? offers(offer.current, valueNow()) : suggestionShown);
  // Drawn a moment after the key (a transition): a key draws the field, and
  // the suggestion's box and its shadow repaint after. Hiding it is at once;
  // the keys (Tab, Esc) act on the suggestion as of now.
  const drawnBase = useDeferredValue(suggestionBase);
  const suggestionDrawn = suggestionShown ? drawnBase : null;
  const multipliable = (amount: NumericValue) =>
    amount !== "" && amount !== 0 && !disabled && !invalid && field.rawText === null && shownError === null;
  const canMultiply = multipliable(value);

  function multiplyByThousand() {
    const amount = valueNow ? valueNow() : value;
    if (!multipliable(amount) || typeof amount !== "number") return;
    if (field.commit(amount * 1000)) {
      setSuggestionBase(null);
      field.focusNextFrame();
    }
  }

  const readingWanted = showReading && value !== "" && value >= 1_000_000 && shownError === null;
  const readingAmount = readingWanted && typeof value === "number" ? value : null;
  // The amount whose reading is on its way or shown, as of the last drawn value.
  const readingFor = useRef<number | null>(null);
  const readingTimer = useRef<number | undefined>(undefined);
  // After every draw, not on a dependency list: with valueNow a render reads
  // the value as of now, and React drops a render that changes none of its
  // state (a state set to what it holds) while keeping its dependencies, so
  // the draw after it would find the value unchanged and never read it out.
  // The ref ends the chain: a second run for the same amount sets nothing.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useEffect(() => {
    if (readingAmount === readingFor.current) return;
    readingFor.current = readingAmount;
    window.clearTimeout(readingTimer.current);
    setReading(null);
    if (readingAmount !== null)
      readingTimer.current = window.setTimeout(
        () => setReading({ amount: readingAmount, words: readAmountInWords(readingAmount) }),
        READING_DELAY_MS,
      );
  });
  useEffect(
    () => () => {
      window.clearTimeout(readingTimer.current);
      readingFor.current = null;
    },
    [],
  );
  const readingShown = readingAmount !== null && reading?.amount === readingAmount;

  function handleKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    field.handleKeyArrival(event);
    if (!field.handleSeparatorJump(event, plainDigits)) {
      const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
      if (plain && !event.shiftKey && event.key.toLowerCase() === "k") {
        event.preventDefault();
        event.stopPropagation();
        if (!event.repeat) multiplyByThousand();
      } else if (event.key === "Tab" && !event.shiftKey && offeredNow()) {
        event.preventDefault();
        multiplyByThousand();
      } else if (event.key === "Escape" && offeredNow()) {
        event.preventDefault();
        setSuggestionBase(null);
      }
    }
    onKeyDown?.(event);
  }

  const classes = numericClasses("money", variant, { invalid: invalid || Boolean(shownError), disabled }, className);

  return (
    <div ref={box} className={classes}>
      <div className="numeric-input__control">
        <input
          {...rest}
          {...bindInput(field, { ref, offerFor: plainDigits, invalid, shownError })}
          placeholder={placeholder}
          disabled={disabled}
          aria-describedby={joinIds(
            describedBy,
            suggestionDrawn !== null && suggestionId,
            shownError !== null && errorId,
            readingShown && readingId,
          )}
          onBlur={(event) => {
            setSuggestionBase(null);
            field.handleBlur();
            onBlur?.(event);
          }}
          onKeyDown={handleKeyDown}
        />
        <span className="numeric-input__unit" aria-hidden="true">
          ₫
        </span>
        {showThousandsAction && (
          <button
            type="button"
            className="numeric-input__thousands"
            tabIndex={-1}
            aria-label="Thêm ba số không vào số tiền"
            title="Thêm 000 (phím K)"
            disabled={!canMultiply}
            onMouseDown={(event) => event.preventDefault()}
            onClick={multiplyByThousand}
          >
            000 <ShortcutKey shortcut="K" />
          </button>
        )}
      </div>
      {suggestionDrawn !== null && (
        <button
          type="button"
          id={suggestionId}
          className="numeric-input__suggestion"
          tabIndex={-1}
          onMouseDown={(event) => event.preventDefault()}
          onClick={multiplyByThousand}
        >
          <span>
            <small>Gợi ý theo nghìn đồng</small>
            <strong>
              {formatNumber(suggestionDrawn)} → {formatMoneyIn(suggestionDrawn * 1000, "₫")}
            </strong>
          </span>
          <span>
            <ShortcutKey shortcut="Tab" /> áp dụng
          </span>
        </button>
      )}
      {shownError !== null && (
        <small id={errorId} className="numeric-input__error" role="alert">
          {shownError}
        </small>
      )}
      {readingShown && (
        <small id={readingId} className="numeric-input__reading">
          {reading.words}
        </small>
      )}
    </div>
  );
});
