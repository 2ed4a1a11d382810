/**
 * The hour and minute of a backup's time stamp ("2025-03-01 14:05:09" gives
 * "14:05"), read as local time; a text that is no time stamp is given back.
 */
export function backupTimeOfDay(createdAt: string): string {
  const text = createdAt.includes("T") ? createdAt : createdAt.replace(" ", "T");
  // Only a real date and time: engines differ in what else they would accept.
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/.test(text)) return createdAt;
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return createdAt;
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}
