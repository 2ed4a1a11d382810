import type { CSSProperties } from "react";
import type { ReportDay } from "../../shell/records";
import { COLUMN_GAP_PX, PAPER_FIT_DAYS, chartColumns, chartMinWidth, visibleLabels } from "./chart";

/** Bars of one series, drawn with CSS: no chart library needed. */
export function ReportChart({ days }: { days: readonly ReportDay[] }) {
  const columns = chartColumns(days);
  const width = chartMinWidth(days.length);
  // Labels are placed for the chart's least width: wherever it is wider they
  // are further apart still, and on paper it is scaled down as one.
  const shown = visibleLabels(columns, (width + COLUMN_GAP_PX) / Math.max(1, columns.length));
  return (
    <div className="report-chart-scroll" tabIndex={0} aria-label="Biểu đồ doanh thu theo ngày">
      {/* On paper a chart of up to a month is scaled down to its panel whole (reports.css). */}
      <ol
        className="report-chart"
        style={{ minWidth: `${width}px`, "--chart-least-width": width } as CSSProperties}
        data-fits-paper={days.length <= PAPER_FIT_DAYS || undefined}
        data-testid="report-chart"
      >
        {columns.map((column, i) => (
          <li key={column.date} className="report-chart-column" title={column.title}>
            <span className={shown[i] ? "report-chart-value" : "report-chart-value is-hidden"} aria-hidden={!shown[i] || undefined}>
              {column.value}
            </span>
            <span className="report-chart-track">
              <span className={column.value === "0" ? "report-chart-bar report-chart-bar--empty" : "report-chart-bar"} style={{ height: `${column.height}%` }} />
            </span>
            <span className="report-chart-label">{column.label}</span>
          </li>
        ))}
      </ol>
    </div>
  );
}
