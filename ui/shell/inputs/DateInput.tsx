// The one date field of every page: a text field of day/month/year whose
// digits advance through the groups as they are typed, and a small calendar
// of our own for the mouse. The engine's own date field is not used: its
// calendar is in English and holds the keyboard until Esc, F1 included.
//
//   <DateInput id="purchase-date" value={date} onValueChange={setDate} />
//
// The owner holds "%Y-%m-%d" or "" (no complete date typed), as it would
// with a native field; the text typed stays with the field.
import { useLayoutEffect, useRef, useState, type ClipboardEvent, type InputHTMLAttributes, type KeyboardEvent } from "react";
import { CalendarDays, ChevronLeft, ChevronRight } from "lucide-react";
import {
  WEEKDAY_LABELS,
  backspaceOverSeparator,
  caretAfterDigits,
  dateValueOf,
  digitsBefore,
  formatDateText,
  isCompleteDateText,
  localToday,
  maskDateText,
  monthWeeks,
  overtypeDigit,
  shiftMonth,
  type Edit,
} from "./dateText";
import "./DateInput.css";

type PassedOn = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "defaultValue" | "onChange" | "type" | "min" | "max" | "onFocus" | "onBlur" | "onKeyDown" | "onPaste"
>;

export interface DateInputProps extends PassedOn {
  /** "%Y-%m-%d", or "" for no date. */
  value: string;
  onValueChange: (value: string) => void;
  /** The first and last day the calendar offers ("%Y-%m-%d"); typing is not held to them. */
  min?: string;
  max?: string;
}

/** As wide as `.date-input__calendar`. */
const CALENDAR_WIDTH_PX = 264;

const monthOf = (value: string): [number, number] => [Number(value.slice(0, 4)), Number(value.slice(5, 7))];

export function DateInput({ value, onValueChange, min, max, className = "", placeholder = "ngày/tháng/năm", disabled, ...rest }: DateInputProps) {
  const inputRef = useRef<HTMLInputElement | null>(null);
  const [text, setText] = useState(() => formatDateText(value));
  const [seen, setSeen] = useState(value);
  const [focused, setFocused] = useState(false);
  const [calendar, setCalendar] = useState<[number, number] | null>(null);
  // A field near the window's right edge opens its calendar leftwards.
  const [leftwards, setLeftwards] = useState(false);
  const pendingCaret = useRef<number | null>(null);

  // A value set by the owner (a quick range, a reset) shows at once; the
  // owner's echo of what was typed leaves the typed text alone.
  if (value !== seen) {
    setSeen(value);
    if (value !== dateValueOf(text)) setText(formatDateText(value));
  }

  useLayoutEffect(() => {
    const caret = pendingCaret.current;
    const input = inputRef.current;
    pendingCaret.current = null;
    if (caret !== null && input && document.activeElement === input) input.setSelectionRange(caret, caret);
  });

  function show(edit: Edit) {
    pendingCaret.current = edit.caret;
    setText(edit.text);
    const next = dateValueOf(edit.text);
    if (next !== value) onValueChange(next);
  }

  function choose(day: string) {
    show({ text: formatDateText(day), caret: 10 });
    setCalendar(null);
  }

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    const input = event.currentTarget;
    const start = input.selectionStart ?? 0;
    const point = start === (input.selectionEnd ?? 0);
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.key === "Escape" && calendar) {
      event.preventDefault();
      setCalendar(null);
      return;
    }
    if (!plain || !point) return;
    if (event.key === "Backspace") {
      const edit = backspaceOverSeparator(text, start);
      if (!edit) return;
      event.preventDefault();
      show({ text: maskDateText(edit.text, false), caret: edit.caret });
      return;
    }
    const edit = overtypeDigit(text, start, event.key);
    if (!edit) return;
    event.preventDefault();
    show(edit);
  }

  function onPaste(event: ClipboardEvent<HTMLInputElement>) {
    // A date copied from elsewhere in the program's own form.
    const shown = formatDateText(event.clipboardData.getData("text").trim());
    if (shown === "") return;
    event.preventDefault();
    show({ text: shown, caret: shown.length });
  }

  function openCalendar() {
    if (disabled) return;
    if (calendar) return setCalendar(null);
    const box = inputRef.current?.getBoundingClientRect();
    setLeftwards(box !== undefined && box.left + CALENDAR_WIDTH_PX > window.innerWidth - 8);
    setCalendar(monthOf(value || localToday()));
    inputRef.current?.focus();
  }

  const invalid = text !== "" && dateValueOf(text) === "" && (!focused || isCompleteDateText(text));
  const today = localToday();

  return (
    <span
      className={["date-input", invalid ? "is-invalid" : "", className].filter(Boolean).join(" ")}
      data-local-shortcuts={calendar ? "escape" : undefined}
    >
      <input
        {...rest}
        ref={inputRef}
        className="date-input__field"
        type="text"
        inputMode="numeric"
        autoComplete="off"
        placeholder={placeholder}
        disabled={disabled}
        size={10}
        value={text}
        aria-invalid={invalid || undefined}
        onChange={(event) => {
          const raw = event.target.value;
          const caret = event.target.selectionStart ?? raw.length;
          const kind = (event.nativeEvent as InputEvent).inputType;
          const deleting = kind ? kind.startsWith("delete") : raw.length < text.length;
          const next = maskDateText(raw, !deleting);
          show({ text: next, caret: caret >= raw.length ? next.length : caretAfterDigits(next, digitsBefore(raw, caret)) });
        }}
        onKeyDown={onKeyDown}
        onPaste={onPaste}
        onFocus={(event) => {
          setFocused(true);
          // The whole date is selected, so that typing replaces it; unless a
          // key came first (a click at once followed by typing).
          const input = event.currentTarget;
          const shown = input.value;
          window.setTimeout(() => {
            if (document.activeElement === input && input.value === shown) input.select();
          }, 0);
        }}
        onBlur={() => {
          setFocused(false);
          setCalendar(null);
          // 1/2/2026 is shown 01/02/2026 once the user moves on.
          const named = dateValueOf(text);
          if (named !== "") setText(formatDateText(named));
        }}
      />
      <button
        type="button"
        className="date-input__open"
        tabIndex={-1}
        disabled={disabled}
        aria-label="Mở lịch chọn ngày"
        aria-expanded={calendar !== null}
        title="Chọn ngày trên lịch"
        onMouseDown={(event) => event.preventDefault()}
        onClick={openCalendar}
      >
        <CalendarDays size={16} aria-hidden="true" />
      </button>
      {calendar && (
        <MonthCalendar
          leftwards={leftwards}
          year={calendar[0]}
          month={calendar[1]}
          selected={value}
          today={today}
          min={min}
          max={max}
          onMonth={(by) => setCalendar(shiftMonth(calendar[0], calendar[1], by))}
          onChoose={choose}
        />
      )}
    </span>
  );
}

interface MonthCalendarProps {
  leftwards: boolean;
  year: number;
  month: number;
  selected: string;
  today: string;
  min?: string;
  max?: string;
  onMonth: (by: number) => void;
  onChoose: (value: string) => void;
}

/** One month for the mouse. Its buttons never take the focus: the keyboard stays in the field. */
function MonthCalendar({ leftwards, year, month, selected, today, min, max, onMonth, onChoose }: MonthCalendarProps) {
  const keep = (event: React.MouseEvent) => event.preventDefault();
  return (
    <div className={leftwards ? "date-input__calendar is-leftwards" : "date-input__calendar"} role="group" aria-label="Lịch chọn ngày" onMouseDown={keep}>
      <div className="date-input__month">
        <button type="button" tabIndex={-1} aria-label="Tháng trước" onClick={() => onMonth(-1)}>
          <ChevronLeft size={16} aria-hidden="true" />
        </button>
        <strong>
          Tháng {month} năm {year}
        </strong>
        <button type="button" tabIndex={-1} aria-label="Tháng sau" onClick={() => onMonth(1)}>
          <ChevronRight size={16} aria-hidden="true" />
        </button>
      </div>
      <table>
        <thead>
          <tr>
            {WEEKDAY_LABELS.map((label) => (
              <th key={label} scope="col">
                {label}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthWeeks(year, month).map((week, row) => (
            <tr key={row}>
              {week.map((day, column) => (
                <td key={column}>
                  {day && (
                    <button
                      type="button"
                      tabIndex={-1}
                      className={[day.value === selected ? "is-selected" : "", day.value === today ? "is-today" : ""].filter(Boolean).join(" ") || undefined}
                      aria-label={formatDateText(day.value)}
                      aria-pressed={day.value === selected}
                      disabled={(min !== undefined && min !== "" && day.value < min) || (max !== undefined && max !== "" && day.value > max)}
                      onClick={() => onChoose(day.value)}
                    >
                      {day.day}
                    </button>
                  )}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
