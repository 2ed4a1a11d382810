// The Reports page: a period's figures, its chart and its day table. The
// rules are pure: ranges.ts (quick ranges, the form's checks) and chart.ts
// (bar heights, labels, minimum width, and which value labels show: each
// clear of the others at the chart's least width, the largest days first);
// ReportChart draws the bars with CSS. On paper a chart of up to 31 days is
// scaled down from that width to its panel, every column kept; a longer one
// keeps the width and is cut at the panel. Printing
// sets data-printing-report on the root while the print service runs, and
// the @media print rules of reports.css apply only then: on paper the
// columns are plain blocks (the engine breaks sheets only between blocks),
// cards and panels never split, and a day table taller than a sheet
// (measured before printing, "long-table") starts a sheet of its own.
import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { AlertTriangle, CalendarRange, Loader2, Printer, Search } from "lucide-react";
import type { ReportSummary } from "../../shell/records";
import { printPage } from "../../shell/print/printPage";
import { formatCount, formatDate, formatDateTime, formatMoney } from "../common/format";
import { ErrorAlert } from "../../shell/dialog/Notices";
import { loadReport } from "./commands";
import { QUICK_RANGES, quickRange, rangeError, type RangeKind } from "./ranges";
import { ReportChart } from "./ReportChart";
import { FigureCard } from "../FigureCard";
import { DateInput } from "../../shell/inputs/DateInput";
import "../endOfDay.css";
import "./reports.css";

export interface ReportsPageProps {
  onOpenSalesHistory: () => void;
}

const FALLBACK = "Không thể tải báo cáo. Vui lòng thử lại.";
/** This page's own fallback: the failure's message, else a non-empty text, else its default. */
function describeError(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string") return message;
  }
  if (typeof failure === "string" && failure.trim() !== "") return failure;
  return FALLBACK;
}

const PRINTING = "data-printing-report";
/**
 * A sheet of A4 less its margins, in CSS pixels as the engine prints a page
 * no wider than the paper (0.8 pt a pixel: 276.5 mm is 979 px), rounded down:
 * a panel taller than this cannot help being split.
 */
const PRINTED_SHEET_HEIGHT_PX = 960;

/** Whether the day table's panel, printed whole, is taller than a sheet. */
function dayTableTallerThanSheet(): boolean {
  const panel = document.querySelector<HTMLElement>(".reports-table-panel");
  const scroll = panel?.querySelector<HTMLElement>(".reports-table-scroll");
  if (!panel || !scroll) return false;
  // On paper its scroll box has no height limit: every row counts (a row keeps its height, its cells never wrap).
  const printed = panel.getBoundingClientRect().height - scroll.clientHeight + scroll.scrollHeight;
  return printed > PRINTED_SHEET_HEIGHT_PX;
}

export function ReportsPage({ onOpenSalesHistory }: ReportsPageProps) {
  const initial = quickRange("last7", new Date())!;
  const [range, setRange] = useState<RangeKind>("last7");
  const [from, setFrom] = useState(initial.from);
  const [to, setTo] = useState(initial.to);
  const [report, setReport] = useState<ReportSummary | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState("");
  const mounted = useRef(true);

  const load = useCallback(async (fromDate: string, toDate: string) => {
    setLoading(true);
    setError("");
    try {
      const answer = await loadReport({ fromDate, toDate });
      if (mounted.current) setReport(answer);
    } catch (failure) {
      if (mounted.current) setError(describeError(failure));
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    const first = quickRange("last7", new Date())!;
    void load(first.from, first.to);
    return () => {
      mounted.current = false;
    };
  }, [load]);

  function chooseRange(kind: RangeKind) {
    setRange(kind);
    const dates = quickRange(kind, new Date());
    if (dates) {
      setFrom(dates.from);
      setTo(dates.to);
    }
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    const problem = rangeError(from, to);
    if (problem) return setError(problem);
    void load(from, to);
  }

  async function print() {
    // Panels are never split across sheets; one that must be starts a sheet of its own.
    document.documentElement.setAttribute(PRINTING, dayTableTallerThanSheet() ? "long-table" : "");
    try {
      await printPage({ paper: "a4-portrait" });
    } catch (failure) {
      setError(describeError(failure));
    } finally {
      document.documentElement.removeAttribute(PRINTING);
    }
  }

  return (
    <section className="reports-page" aria-busy={loading}>
      <form className="eod-panel reports-filter" onSubmit={submit} noValidate>
        <div className="reports-filter-head">
          <CalendarRange size={20} aria-hidden="true" />
          <div>
            <h3>Chọn kỳ báo cáo</h3>
            <small>Số liệu được tính đến hết ngày đã chọn</small>
          </div>
        </div>
        <div className="reports-filter-fields">
          <fieldset className="reports-quick">
            <legend>Kỳ nhanh</legend>
            {QUICK_RANGES.map((option) => (
              <button key={option.value} type="button" className={range === option.value ? "reports-chip reports-chip--on" : "reports-chip"} aria-pressed={range === option.value} onClick={() => chooseRange(option.value)}>
                {option.label}
              </button>
            ))}
          </fieldset>
          <div className="reports-dates">
            <label className="eod-field">
              <span>Từ ngày</span>
              <DateInput id="reports-from" value={from} max={to || undefined} onValueChange={(value) => { setFrom(value); setRange("custom"); }} />
            </label>
            <label className="eod-field">
              <span>Đến ngày</span>
              <DateInput id="reports-to" value={to} min={from || undefined} onValueChange={(value) => { setTo(value); setRange("custom"); }} />
            </label>
            <button type="submit" className="eod-button eod-button--primary reports-submit" disabled={loading}>
              {loading ? <Loader2 className="spin" size={16} aria-hidden="true" /> : <Search size={16} aria-hidden="true" />} Xem báo cáo
            </button>
          </div>
        </div>
      </form>

      {error && (
        <div className="reports-alert">
          {report ? (
            <ErrorAlert text={error} onClose={() => setError("")} />
          ) : (
            <ErrorAlert text={error} closeLabel="Thử lại" onClose={() => void load(from, to)} />
          )}
        </div>
      )}

      {!report && loading && (
        <div className="eod-empty reports-loading">
          <Loader2 className="spin" size={24} aria-hidden="true" />
          <strong>Đang tổng hợp số liệu...</strong>
          <small>Dữ liệu được đọc trực tiếp từ máy này.</small>
        </div>
      )}

      {report && <ReportBody report={report} onOpenSalesHistory={onOpenSalesHistory} onPrint={() => void print()} />}
    </section>
  );
}

function ReportBody({ report, onOpenSalesHistory, onPrint }: { report: ReportSummary; onOpenSalesHistory: () => void; onPrint: () => void }) {
  const profit = report.estimatedProfit;
  return (
    <div className="reports-body">
      <div className="reports-period">
        <div>
          <strong>
            Kỳ {formatDate(report.fromDate)} – {formatDate(report.toDate)}
          </strong>
          <small>Dữ liệu offline · Cập nhật {formatDateTime(report.updatedAt)}</small>
        </div>
        <button type="button" className="eod-button reports-print" onClick={onPrint}>
          <Printer size={16} aria-hidden="true" /> In báo cáo
        </button>
      </div>

      <div className="eod-figures reports-cards">
        <FigureCard label="Doanh thu" value={formatMoney(report.revenue)} note={`${formatCount(report.orderCount)} đơn hợp lệ trong kỳ`} accent />
        <FigureCard label="Đã thu" value={formatMoney(report.collectedTotal)} note="Tiền mặt + chuyển khoản" />
        <FigureCard label="Bán ghi nợ" value={formatMoney(report.debtSales)} note="Chưa tính là tiền đã thu" />
        <FigureCard
          label="Lãi hàng hóa ước tính"
          value={profit === null ? "Chưa đủ dữ liệu" : formatMoney(profit)}
          note={report.costComplete ? "Doanh thu trừ giá vốn hàng bán" : "Có hàng hóa chưa nhập giá vốn"}
        />
      </div>

      {report.orderCount > 0 ? (
        <div className="reports-split-row">
          <section className="eod-panel reports-split" aria-label="Phân bổ tiền và lãi">
            <header className="eod-panel-head">
              <div>
                <h3>Phân bổ tiền và lãi</h3>
                <small>Tiền đã thu được tách khỏi tiền bán ghi nợ</small>
              </div>
            </header>
            <dl className="reports-split-list">
              <SplitRow label="Tiền mặt" note="Đã thu" value={formatMoney(report.cashReceived)} />
              <SplitRow label="Chuyển khoản" note="Đã thu" value={formatMoney(report.transferReceived)} />
              <SplitRow label="Ghi nợ" note="Chưa thu" value={formatMoney(report.debtSales)} />
              <SplitRow label="Lãi hàng hóa ước tính" note="Dựa trên giá vốn lúc bán" value={profit === null ? "—" : formatMoney(profit)} />
            </dl>
            {!report.costComplete && (
              <p className="reports-warning">
                <AlertTriangle size={16} aria-hidden="true" /> Chưa thể tính lãi vì có hàng đã bán nhưng chưa có giá vốn.
              </p>
            )}
          </section>
          <section className="eod-panel reports-chart-panel" aria-label="Xu hướng doanh thu theo ngày">
            <header className="eod-panel-head">
              <div>
                <h3>Xu hướng doanh thu theo ngày</h3>
                <small>So sánh mức bán trong kỳ đã chọn</small>
              </div>
            </header>
            <ReportChart days={report.days} />
          </section>
        </div>
      ) : (
        <div className="eod-panel eod-empty reports-nothing">
          <strong>Chưa có giao dịch trong kỳ này</strong>
          <small>Báo cáo vẫn hiển thị đúng kỳ đã chọn với tất cả giá trị bằng 0.</small>
        </div>
      )}

      <section className="eod-panel reports-table-panel" aria-label="Chi tiết theo từng ngày">
        <header className="eod-panel-head">
          <div>
            <h3>Chi tiết theo từng ngày</h3>
            <small>{report.days.length} ngày trong kỳ báo cáo</small>
          </div>
          <button type="button" className="eod-button reports-history" onClick={onOpenSalesHistory}>
            Xem lịch sử bán hàng
          </button>
        </header>
        <div className="reports-table-scroll">
          <table className="reports-table">
            <thead>
              <tr>
                <th scope="col">Ngày</th>
                <th scope="col">Số đơn</th>
                <th scope="col">Doanh thu</th>
                <th scope="col">Tiền mặt</th>
                <th scope="col">Chuyển khoản</th>
                <th scope="col">Ghi nợ</th>
                <th scope="col">Lãi ước tính</th>
              </tr>
            </thead>
            <tbody>
              {report.days.map((day) => (
                <tr key={day.date} className={day.orderCount === 0 ? "reports-day--empty" : undefined} data-date={day.date}>
                  <th scope="row">{formatDate(day.date)}</th>
                  <td>{formatCount(day.orderCount)}</td>
                  <td>{formatMoney(day.revenue)}</td>
                  <td>{formatMoney(day.cashReceived)}</td>
                  <td>{formatMoney(day.transferReceived)}</td>
                  <td>{formatMoney(day.debtSales)}</td>
                  <td>{day.estimatedProfit === null ? "Chưa đủ giá vốn" : formatMoney(day.estimatedProfit)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      </section>
    </div>
  );
}


function SplitRow({ label, note, value }: { label: string; note: string; value: string }) {
  return (
    <div className="reports-split-item">
      <dt>
        {label}
        <small>{note}</small>
      </dt>
      <dd>{value}</dd>
    </div>
  );
}
