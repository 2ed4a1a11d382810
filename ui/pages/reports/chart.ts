// The daily revenue chart's scale and labels: one column per day.
import type { ReportDay } from "../../shell/records";
import { formatDate, formatMoney } from "../common/format";

export interface ChartColumn {
  date: string;
  /** Height of the bar in percent of the track. */
  height: number;
  /** The value above the bar. */
  value: string;
  /** Day and month below the bar. */
  label: string;
  /** The hover text. */
  title: string;
}

const compact = new Intl.NumberFormat("vi-VN", { notation: "compact", maximumFractionDigits: 1 });

export function compactValue(revenue: number): string {
  return revenue === 0 ? "0" : compact.format(revenue);
}

export function chartColumns(days: readonly ReportDay[]): ChartColumn[] {
  const max = Math.max(1, ...days.map((day) => day.revenue));
  return days.map((day) => ({
    date: day.date,
    height: Math.max(day.revenue === 0 ? 2 : 7, (day.revenue / max) * 100),
    value: compactValue(day.revenue),
    label: `${day.date.slice(8, 10)}/${day.date.slice(5, 7)}`,
    title: `${formatDate(day.date)}: ${formatMoney(day.revenue)}`,
  }));
}

/** Wider periods scroll sideways. */
export function chartMinWidth(dayCount: number): number {
  return Math.max(460, 42 * dayCount);
}
