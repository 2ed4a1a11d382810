import type { ReportDay } from "../../shell/records";
import { chartColumns, chartMinWidth } from "./chart";

/** Bars of one series, drawn with CSS: no chart library needed. */
export function ReportChart({ days }: { days: readonly ReportDay[] }) {
  const columns = chartColumns(days);
  return (
    <div className="report-chart-scroll" tabIndex={0} aria-label="Biểu đồ doanh thu theo ngày">
      <ol className="report-chart" style={{ minWidth: `${chartMinWidth(days.length)}px` }} data-testid="report-chart">
        {columns.map((column) => (
          <li key={column.date} className="report-chart-column" title={column.title}>
            <span className="report-chart-value">{column.value}</span>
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
