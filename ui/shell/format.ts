// How every page writes money and reads the program's time stamps. A page
// keeps its own wording around these (its empty texts, its date order) but
// never its own grouping or stamp parsing.
import { formatNumber } from "./inputs/amount";

/**
 * The unit after an amount: " đ" on the goods pages (Products, Purchases,
 * Sales), " ₫" in the debt books, the reports, the end-of-day pages and the
 * money input.
 */
export type MoneyUnit = "đ" | "₫";

/** 120500 is "120.500 đ" or "120.500 ₫"; fractions are rounded. */
export function formatMoneyIn(amount: number, unit: MoneyUnit): string {
  return `${formatNumber(amount)} ${unit}`;
}

/**
 * A stored time stamp as a Date. The program writes local time without a zone
 * ("2026-12-16T09:05:30.120", older rows with a blank for the "T") or UTC with
 * a trailing "Z"; the engine reads the first as local time and the second as
 * UTC. A bare "%Y-%m-%d" date is read at local noon (the engine would read it
 * as UTC midnight, the day before west of Greenwich). Anything else is null.
 */
export function readTimestamp(text: string): Date | null {
  const normalized = text.includes("T") ? text : text.replace(" ", "T");
  // Only a real date (and time): engines differ in what else they accept.
  if (!/^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}|$)/.test(normalized)) return null;
  const date = new Date(normalized.length === 10 ? `${normalized}T12:00:00` : normalized);
  return Number.isNaN(date.getTime()) ? null : date;
}

const pad = (n: number) => String(n).padStart(2, "0");
const dayMonthYear = (date: Date) => `${pad(date.getDate())}/${pad(date.getMonth() + 1)}/${date.getFullYear()}`;
const hourMinute = (date: Date) => `${pad(date.getHours())}:${pad(date.getMinutes())}`;

/** "09:05" of a stored stamp; an unreadable text unchanged. */
export function formatTimeOfDay(text: string): string {
  const date = readTimestamp(text);
  return date ? hourMinute(date) : text;
}

/** "16/12/2026 09:05"; "—" for an empty text; an unreadable text unchanged. */
export function formatDateTime(text: string): string {
  if (text === "") return "—";
  const date = readTimestamp(text);
  return date ? `${dayMonthYear(date)} ${hourMinute(date)}` : text;
}

/** "16/12/2026" for a "%Y-%m-%d" date or a stamp; an unreadable text unchanged. */
export function formatDate(text: string): string {
  const date = readTimestamp(text);
  return date ? dayMonthYear(date) : text;
}
