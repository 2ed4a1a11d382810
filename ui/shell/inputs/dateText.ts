// Dates typed as day/month/year. The field's text is regrouped after every
// change: digits flow through the day, the month and the year, so "01112026"
// reads 01/11/2026 without a separator typed. What the field hands its owner
// is the "%Y-%m-%d" text of a real calendar date, or "" while the text is not
// one (empty, incomplete or impossible, as 31/02).

const isDigit = (c: string) => c >= "0" && c <= "9";
const isSeparator = (c: string) => c === "/" || c === "-" || c === "." || c === "," || /\s/u.test(c);

/** The number of digits a complete text holds: dd, mm and yyyy. */
const FULL_DIGITS = 8;

/**
 * The text regrouped. A day or a month is closed by its second digit, by a
 * first digit no second one could follow (a day from 4, a month from 2, shown
 * with its 0), or by a separator typed after one digit (kept as typed: "1/").
 * The year takes four digits; anything else is dropped. A closed group gets
 * its "/" while `typing`, so that the next digit lands in the next group;
 * after a deletion only a "/" the text still ends with stays, so Backspace
 * can take it away.
 */
export function maskDateText(text: string, typing: boolean): string {
  const closed: string[] = [];
  let current = "";
  for (const c of text) {
    if (isDigit(c)) {
      if (closed.length === 2) {
        if (current.length < 4) current += c;
        continue;
      }
      current += c;
      const lone = current.length === 1 && c > (closed.length === 0 ? "3" : "1");
      if (current.length === 2 || lone) {
        closed.push(current.padStart(2, "0"));
        current = "";
      }
    } else if (isSeparator(c) && closed.length < 2 && current !== "") {
      closed.push(current);
      current = "";
    }
  }
  const out = [...closed, ...(current !== "" ? [current] : [])].join("/");
  const endsWithSeparator = text.length > 0 && isSeparator(text[text.length - 1]);
  const trailing = current === "" && closed.length > 0 && closed.length < 3 && (typing || endsWithSeparator);
  return trailing ? `${out}/` : out;
}

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

export function daysInMonth(year: number, month: number): number {
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

/** The "%Y-%m-%d" text of a day; "" when it is no calendar date. */
export function isoDate(year: number, month: number, day: number): string {
  const real = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
  return real ? `${pad(year, 4)}-${pad(month)}-${pad(day)}` : "";
}

/** The date a field's text names, as "%Y-%m-%d"; "" while it names none. */
export function dateValueOf(text: string): string {
  const match = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(text.trim());
  if (!match) return "";
  return isoDate(Number(match[3]), Number(match[2]), Number(match[1]));
}

/** A "%Y-%m-%d" value as the field shows it, "16/12/2026"; "" for anything else. */
export function formatDateText(value: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match || isoDate(Number(match[1]), Number(match[2]), Number(match[3])) === "") return "";
  return `${match[3]}/${match[2]}/${match[1]}`;
}

/** Whether the text holds every digit of a date (dd/mm/yyyy), named or not. */
export const isCompleteDateText = (text: string) => [...text].filter(isDigit).length === FULL_DIGITS;

export interface Edit {
  text: string;
  caret: number;
}

/**
 * A digit typed at a point caret into a complete text (always dd/mm/yyyy)
 * writes over the next digit instead of pushing the others on, and the caret
 * steps over a "/": a click into the month and two digits change the month
 * alone. A first digit no second one could follow (a day from 4, a month
 * from 2) fills its group with a 0 before it. Null when the text is not
 * complete or no digit follows the caret.
 */
export function overtypeDigit(text: string, caret: number, digit: string): Edit | null {
  if (!isDigit(digit) || !isCompleteDateText(text)) return null;
  let at = caret;
  while (at < text.length && !isDigit(text[at])) at++;
  if (at >= text.length) return null;
  const lone = (at === 0 && digit > "3") || (at === 3 && digit > "1");
  if (lone) return { text: `${text.slice(0, at)}0${digit}${text.slice(at + 2)}`, caret: at + 3 };
  const next = text.slice(0, at) + digit + text.slice(at + 1);
  return { text: next, caret: at + 1 < next.length && !isDigit(next[at + 1]) ? at + 2 : at + 1 };
}

/**
 * Backspace just after a "/" that is not the text's last character removes
 * the digit before it (the "/" would come back at once). Null when the key
 * should work as usual.
 */
export function backspaceOverSeparator(text: string, caret: number): Edit | null {
  if (caret <= 0 || caret >= text.length || isDigit(text[caret - 1])) return null;
  let at = caret - 2;
  while (at >= 0 && !isDigit(text[at])) at--;
  if (at < 0) return null;
  return { text: text.slice(0, at) + text.slice(at + 1), caret: at };
}

/** How many digits stand before `caret` in `text`. */
export const digitsBefore = (text: string, caret: number) => [...text.slice(0, caret)].filter(isDigit).length;

/** The place just after the `count`th digit of `text` (0: its start). */
export function caretAfterDigits(text: string, count: number): number {
  if (count <= 0) return 0;
  let seen = 0;
  for (let i = 0; i < text.length; i++) {
    if (isDigit(text[i]) && ++seen === count) return i + 1;
  }
  return text.length;
}

export interface CalendarDay {
  /** "%Y-%m-%d". */
  value: string;
  day: number;
}

/** The weeks of a month, Monday first; null stands for the days of the months around it. */
export function monthWeeks(year: number, month: number): (CalendarDay | null)[][] {
  // The weekday of the 1st, read at noon: no clock change moves it to another day.
  const first = new Date(year, month - 1, 1, 12).getDay();
  const lead = (first + 6) % 7;
  const cells: (CalendarDay | null)[] = Array.from({ length: lead }, () => null);
  for (let day = 1; day <= daysInMonth(year, month); day++) cells.push({ value: isoDate(year, month, day), day });
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: (CalendarDay | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}

export const WEEKDAY_LABELS = ["T2", "T3", "T4", "T5", "T6", "T7", "CN"];

/** The month before or after, as [year, month]. */
export function shiftMonth(year: number, month: number, by: number): [number, number] {
  const index = year * 12 + (month - 1) + by;
  return [Math.floor(index / 12), (index % 12) + 1];
}

/** Today's local date as "%Y-%m-%d". */
export function localToday(now = new Date()): string {
  return isoDate(now.getFullYear(), now.getMonth() + 1, now.getDate());
}
