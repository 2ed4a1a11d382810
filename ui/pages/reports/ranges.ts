// The quick ranges of the report, from the local date taken at noon.
export type RangeKind = "yesterday" | "last7" | "thisMonth" | "custom";

export const QUICK_RANGES: readonly { value: RangeKind; label: string }[] = [
  { value: "yesterday", label: "Hôm qua" },
  { value: "last7", label: "7 ngày gần nhất" },
  { value: "thisMonth", label: "Tháng này" },
  { value: "custom", label: "Tùy chọn ngày" },
];

const pad = (n: number) => String(n).padStart(2, "0");
export const isoDate = (date: Date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

function noonOf(now: Date, dayOffset: number): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + dayOffset, 12);
}

/** The two dates of a quick range; none for `custom` (the fields stay). */
export function quickRange(kind: RangeKind, now: Date): { from: string; to: string } | null {
  const today = isoDate(noonOf(now, 0));
  switch (kind) {
    case "yesterday": {
      const yesterday = isoDate(noonOf(now, -1));
      return { from: yesterday, to: yesterday };
    }
    case "last7":
      return { from: isoDate(noonOf(now, -6)), to: today };
    case "thisMonth":
      return { from: isoDate(new Date(now.getFullYear(), now.getMonth(), 1, 12)), to: today };
    case "custom":
      return null;
  }
}

/** The form's own checks before asking for the report. */
export function rangeError(from: string, to: string): string {
  if (from === "" || to === "") return "Vui lòng chọn đủ Từ ngày và Đến ngày.";
  if (from > to) return "Từ ngày không được sau Đến ngày.";
  return "";
}
