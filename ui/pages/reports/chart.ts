// The daily revenue chart's scale and labels: one column per day.
import type { ReportDay } from "../../shell/records";
import { formatDate, formatMoney } from "../common/format";
import { textWidthEm } from "../textWidth";

export interface ChartColumn {
  date: string;
  revenue: number;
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
    revenue: day.revenue,
    height: Math.max(day.revenue === 0 ? 2 : 7, (day.revenue / max) * 100),
    value: compactValue(day.revenue),
    label: `${day.date.slice(8, 10)}/${day.date.slice(5, 7)}`,
    title: `${formatDate(day.date)}: ${formatMoney(day.revenue)}`,
  }));
}

/** The gap between two columns, as in reports.css. */
export const COLUMN_GAP_PX = 4;
/** The value labels' font size (caption) and the room kept between two labels. */
const LABEL_FONT_PX = 12;
const LABEL_SPACING_PX = 6;

/**
 * Which value labels are shown, so that none runs into another: with the
 * columns `pitch` pixels apart (a column and its gap), a label centred over
 * its column is shown when it keeps clear of every label already placed, the
 * largest days placed first (the peaks are what the chart is read for), ties
 * from the left. A hidden label's value stays in its column's hover text.
 */
export function visibleLabels(columns: readonly Pick<ChartColumn, "value" | "revenue">[], pitch: number): boolean[] {
  const order = columns.map((_, i) => i).sort((a, b) => columns[b].revenue - columns[a].revenue || a - b);
  const placed: [number, number][] = [];
  const shown = columns.map(() => false);
  for (const i of order) {
    const half = (textWidthEm(columns[i].value) * LABEL_FONT_PX + LABEL_SPACING_PX) / 2;
    const centre = (i + 0.5) * pitch;
    const [left, right] = [centre - half, centre + half];
    if (placed.some(([l, r]) => left < r && right > l)) continue;
    placed.push([left, right]);
    shown[i] = true;
  }
  return shown;
}

/**
 * Up to this many days the printed chart is scaled down to its panel, every
 * column kept; a longer period keeps its least width and is cut at the panel.
 */
export const PAPER_FIT_DAYS = 31;

/** Wider periods scroll sideways. */
export function chartMinWidth(dayCount: number): number {
  return Math.max(460, 42 * dayCount);
}
