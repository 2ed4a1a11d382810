import { forwardRef, useId, type FocusEvent, type KeyboardEvent } from "react";
import { Minus, Plus } from "lucide-react";
import { MAX_SAFE_AMOUNT } from "./amount";
import { bindInput, joinIds, numericClasses, useNumericField, type NumericInputProps } from "./useNumericField";

export interface QuantityInputProps extends NumericInputProps {
  step?: number;
  unit?: string;
  showStepper?: boolean;
  /** Passed on to the <input>. */
  onBlur?: (event: FocusEvent<HTMLInputElement>) => void;
}

const never = () => false;

export const QuantityInput = forwardRef<HTMLInputElement, QuantityInputProps>(function QuantityInput(props, ref) {
  const {
    value,
    onValueChange,
    min = 0,
    max = MAX_SAFE_AMOUNT,
    step = 1,
    unit,
    showStepper = false,
    invalid = false,
    error,
    variant = "regular",
    className = "",
    placeholder = "Nhập số lượng",
    disabled = false,
    onFocus,
    onKeyDown,
    onPaste,
    onBlur,
    "aria-describedby": describedBy,
    ...rest
  } = props;

  const field = useNumericField({ value, onValueChange, min, max, onFocus, onPaste });
  const errorId = `${useId()}-error`;
  const shownError = field.ownError ?? error ?? null;
  const current = value === "" ? 0 : value;

  function stepBy(amount: number) {
    if (disabled) return;
    field.commit(Math.min(max, Math.max(min, current + amount)));
    field.focusNextFrame();
  }

  function handleKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    field.handleKeyArrival(event);
    if (!field.handleSeparatorJump(event, never)) {
      const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
      if (plain && event.key === "ArrowUp") {
        event.preventDefault();
        stepBy(step);
      } else if (plain && event.key === "ArrowDown") {
        event.preventDefault();
        stepBy(-step);
      }
    }
    onKeyDown?.(event);
  }

  const glyphSize = variant === "compact" ? 14 : 17;
  const classes = numericClasses("quantity", variant, { invalid: invalid || Boolean(shownError), disabled, stepper: showStepper }, className);

  return (
    <div className={classes}>
      <div className="numeric-input__control">
        {showStepper && (
          <button
            type="button"
            className="numeric-input__step"
            tabIndex={-1}
            aria-label="Giảm số lượng"
            disabled={disabled || current <= min}
            onClick={() => stepBy(-step)}
          >
            <Minus size={glyphSize} />
          </button>
        )}
        <input
          {...rest}
          {...bindInput(field, { ref, offerFor: never, invalid, shownError })}
          placeholder={placeholder}
          disabled={disabled}
          aria-describedby={joinIds(describedBy, shownError !== null && errorId)}
          onKeyDown={handleKeyDown}
          onBlur={(event) => {
            field.handleBlur();
            onBlur?.(event);
          }}
        />
        {unit && <span className="numeric-input__unit">{unit}</span>}
        {showStepper && (
          <button
            type="button"
            className="numeric-input__step"
            tabIndex={-1}
            aria-label="Tăng số lượng"
            disabled={disabled || current >= max}
            onClick={() => stepBy(step)}
          >
            <Plus size={glyphSize} />
          </button>
        )}
      </div>
      {shownError !== null && (
        <small id={errorId} className="numeric-input__error" role="alert">
          {shownError}
        </small>
      )}
    </div>
  );
});
