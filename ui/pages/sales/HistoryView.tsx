import { ArrowLeft, Eye, Printer, ReceiptText, RotateCcw, Search } from "lucide-react";
import { useArrowNavigation } from "../../shell/navigation/useArrowNavigation";
import { DateInput } from "../../shell/inputs/DateInput";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { customerLabel, formatDateTime, formatMoney, statusLabel } from "./format";
import { PERIOD_LABELS, type Period } from "./history";
import { METHOD_LABELS } from "./payment";
import type { SalesHistory } from "./useSalesHistory";

interface Props {
  history: SalesHistory;
  navigationDisabled: boolean;
  onBack: () => void;
  onPrint: () => void;
  onReturn: () => void;
}

export const HISTORY_KEYWORD_ID = "sales-history-keyword";
export const HISTORY_PERIOD_ID = "sales-history-period";
const PERIODS: Period[] = ["today", "yesterday", "week", "custom"];

export function HistoryView({ history, navigationDisabled, onBack, onPrint, onReturn }: Props) {
  const { list, selected } = history;
  const navigation = useArrowNavigation({
    itemIds: list.map((row) => row.id),
    activeId: selected?.id ?? null,
    onActiveChange: (id) => void history.openOrder(id),
    onActivate: (id) => void history.openOrder(id),
    orientation: "vertical",
    focusStyle: "row",
    disabled: navigationDisabled,
    focusFallback: () => document.getElementById(HISTORY_KEYWORD_ID)?.focus(),
  });

  return (
    <div className="sales-history">
      <header className="sales-history-heading">
        <div>
          <h2>Lịch sử bán hàng</h2>
          <p>Tra cứu đơn đã hoàn tất, in lại phiếu hoặc xử lý trả hàng.</p>
        </div>
        <button type="button" className="sales-secondary-button" onClick={onBack}>
          <ArrowLeft size={16} aria-hidden="true" /> Quay lại bán hàng
        </button>
      </header>
      <form
        className="sales-history-filter"
        onSubmit={(event) => {
          event.preventDefault();
          void history.runHistorySearch();
        }}
      >
        <label className="checkout-field">
          <span>Khoảng thời gian</span>
          <select id={HISTORY_PERIOD_ID} value={history.period} onChange={(event) => history.setPeriod(event.target.value as Period)}>
            {PERIODS.map((period) => (
              <option key={period} value={period}>
                {PERIOD_LABELS[period]}
              </option>
            ))}
          </select>
        </label>
        <label className="checkout-field">
          <span>Từ ngày</span>
          <DateInput id="sales-history-from" value={history.fromDate} onValueChange={history.setFromDate} />
        </label>
        <label className="checkout-field">
          <span>Đến ngày</span>
          <DateInput id="sales-history-to" value={history.toDate} onValueChange={history.setToDate} />
        </label>
        <label className="checkout-field sales-history-keyword">
          <span>Mã đơn hoặc khách hàng</span>
          <span className="sales-input-with-icon">
            <Search size={16} aria-hidden="true" />
            <input
              id={HISTORY_KEYWORD_ID}
              value={history.keyword}
              placeholder="Ví dụ: DH-000128"
              onChange={(event) => history.setKeyword(event.target.value)}
            />
          </span>
        </label>
        <button type="submit" className="primary sales-history-search">
          <Search size={16} aria-hidden="true" /> Tìm đơn
        </button>
      </form>
      <div className="sales-history-body">
        <section className="sales-history-list" aria-label="Đơn đã bán">
          <header>
            <h3>Đơn đã bán</h3>
            <span>{list.length} kết quả trong khoảng đã chọn</span>
          </header>
          {list.length === 0 ? (
            <div className="sales-cart-empty">
              <ReceiptText size={30} aria-hidden="true" />
              <strong>Chưa có đơn trong khoảng này</strong>
              <span>Thử chọn khoảng thời gian khác.</span>
            </div>
          ) : (
            <div className="sales-cart-scroll">
              <table className="sales-history-table">
                <thead>
                  <tr>
                    <th>Thời gian</th>
                    <th>Mã đơn</th>
                    <th>Khách hàng</th>
                    <th>Số hàng</th>
                    <th>Tổng tiền</th>
                    <th>Thanh toán</th>
                    <th aria-label="Xem" />
                  </tr>
                </thead>
                <tbody {...navigation.regionProps}>
                  {list.map((row) => (
                    <tr
                      key={row.id}
                      aria-label={`Đơn ${row.code}, ${customerLabel(row.customerName)}, ${formatMoney(row.total)}`}
                      aria-selected={row.id === selected?.id}
                      {...navigation.getItemProps(row.id, { className: row.id === selected?.id ? "is-selected" : undefined })}
                    >
                      <td>{formatDateTime(row.createdAt)}</td>
                      <td>
                        <strong>{row.code}</strong>
                        <small>{statusLabel(row.status)}</small>
                      </td>
                      <td>{customerLabel(row.customerName)}</td>
                      <td>{row.itemCount} mặt hàng</td>
                      <td className="sales-cart-amount">{formatMoney(row.total)}</td>
                      <td>
                        <span className={`sales-method-tag is-${row.paymentMethod}`}>{METHOD_LABELS[row.paymentMethod]}</span>
                      </td>
                      <td>
                        <button
                          type="button"
                          className="sales-icon-button"
                          tabIndex={-1}
                          aria-label={`Xem ${row.code}`}
                          onClick={() => void history.openOrder(row.id)}
                        >
                          <Eye size={15} />
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </section>
        <aside className="sales-history-detail" aria-label="Chi tiết đơn">
          {selected ? (
            <>
              <header>
                <small>Chi tiết đơn</small>
                <h3>{selected.code}</h3>
                <span className={`sales-status is-${selected.status}`}>{statusLabel(selected.status)}</span>
              </header>
              <dl className="sales-detail-facts">
                <div>
                  <dt>Thời gian</dt>
                  <dd>{formatDateTime(selected.createdAt)}</dd>
                </div>
                <div>
                  <dt>Khách hàng</dt>
                  <dd>{customerLabel(selected.customerName)}</dd>
                </div>
                {selected.customerPhone && (
                  <div>
                    <dt>Điện thoại</dt>
                    <dd>{selected.customerPhone}</dd>
                  </div>
                )}
                <div>
                  <dt>Thanh toán</dt>
                  <dd>{METHOD_LABELS[selected.paymentMethod]}</dd>
                </div>
                {selected.note && (
                  <div>
                    <dt>Ghi chú</dt>
                    <dd>{selected.note}</dd>
                  </div>
                )}
              </dl>
              <ul className="sales-detail-lines">
                {selected.items.map((item) => (
                  <li key={item.id}>
                    <span>
                      <strong>{item.productName}</strong>
                      <small>
                        {item.quantity} {item.unit} × <span className="sales-money">{formatMoney(item.unitPrice)}</span>
                        {item.returnedQuantity > 0 && ` · Đã trả ${item.returnedQuantity}`}
                      </small>
                    </span>
                    <span>{formatMoney(item.lineTotal)}</span>
                  </li>
                ))}
              </ul>
              <div className="sales-detail-total">
                <span>Tổng tiền</span>
                <strong>{formatMoney(selected.total)}</strong>
              </div>
              {selected.paymentMethod === "cash" && (
                <p className="sales-detail-cash">
                  <span>Khách đưa: {formatMoney(selected.cashReceived)}</span>
                  <span>Tiền thừa: {formatMoney(selected.changeDue)}</span>
                </p>
              )}
              <div className="sales-detail-actions">
                <button type="button" className="sales-secondary-button" onClick={onPrint}>
                  <Printer size={16} aria-hidden="true" /> In lại phiếu <ShortcutKey shortcut="Ctrl+P" />
                </button>
                <button type="button" className="primary" disabled={selected.status === "returned"} onClick={onReturn}>
                  <RotateCcw size={16} aria-hidden="true" /> Trả hàng <ShortcutKey shortcut="F6" />
                </button>
              </div>
            </>
          ) : (
            <div className="sales-cart-empty">
              <ReceiptText size={30} aria-hidden="true" />
              <strong>Chọn một đơn để xem</strong>
              <span>Thông tin đơn và thao tác sẽ hiển thị tại đây.</span>
            </div>
          )}
        </aside>
      </div>
    </div>
  );
}

/** Focuses the history list's selected row (after the return dialog closes). */
export function focusHistoryRow() {
  requestAnimationFrame(() => {
    const row = document.querySelector<HTMLElement>(".sales-history-table tr.is-selected") ??
      document.querySelector<HTMLElement>(".sales-history-table tbody tr");
    row?.focus();
  });
}
