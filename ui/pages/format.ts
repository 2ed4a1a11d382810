// Display formats shared by the end-of-day pages (Today, Reports, Workspace,
// Settings backups). Stored time stamps are local time.

const grouping = new Intl.NumberFormat("vi-VN", { maximumFractionDigits: 0 });

export function formatMoney(value: number): string {
  return `${grouping.format(value)} ₫`;
}

export function formatCount(value: number): string {
  return grouping.format(value);
}

/** A stored time stamp as a local Date; a text without "T" has its first blank read as "T". */
export function readTimestamp(text: string): Date | null {
  const normalized = text.includes("T") ? text : text.replace(" ", "T");
  // Only a real date (and time): engines differ in what else they accept.
  if (!/^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}|$)/.test(normalized)) return null;
  const date = new Date(normalized.length === 10 ? `${normalized}T12:00:00` : normalized);
  return Number.isNaN(date.getTime()) ? null : date;
}

const pad = (n: number) => String(n).padStart(2, "0");

export function formatTimeOfDay(text: string): string {
  const date = readTimestamp(text);
  return date ? `${pad(date.getHours())}:${pad(date.getMinutes())}` : text;
}

/** "16/12/2026 09:05"; "—" for an empty text; an unreadable text unchanged. */
export function formatDateTime(text: string): string {
  if (text === "") return "—";
  const date = readTimestamp(text);
  if (!date) return text;
  return `${pad(date.getDate())}/${pad(date.getMonth() + 1)}/${date.getFullYear()} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** "16/12/2026" for a "%Y-%m-%d" date, read at noon. */
export function formatDate(day: string): string {
  const date = readTimestamp(day);
  return date ? `${pad(date.getDate())}/${pad(date.getMonth() + 1)}/${date.getFullYear()}` : day;
}
