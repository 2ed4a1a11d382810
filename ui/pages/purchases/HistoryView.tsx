// The history view: filters, the stored receipts and the read-only detail.
import { ArrowLeft, Eye, FilePlus2, FileSearch } from "lucide-react";
import type { PurchaseHistoryFilter, PurchaseReceipt, PurchaseReceiptSummary } from "../../shell/records";
import { formatNumber } from "../../shell/inputs/amount";
import { DateInput } from "../../shell/inputs/DateInput";
import { formatPurchaseMoney, paymentLabel, showDate, supplierLabel } from "./format";

interface Props {
  filter: PurchaseHistoryFilter;
  rows: readonly PurchaseReceiptSummary[];
  loading: boolean;
  shown: PurchaseReceipt | null;
  selectedId: number | null;
  onFilterChange: (change: Partial<PurchaseHistoryFilter>) => void;
  onSearch: () => void;
  onClearFilter: () => void;
  onOpen: (receiptId: number) => void;
  onBack: () => void;
}

const StatusPill = ({ status }: { status: string }) => <span className={`page-pill ${status}`}>{paymentLabel(status)}</span>;

export function HistoryView(props: Props) {
  const { filter, rows, shown } = props;
  return (
    <div className="purchase-history">
      <header className="page-header purchase-header">
        <div>
          <button type="button" className="purchase-back" onClick={props.onBack}>
            <ArrowLeft size={16} aria-hidden="true" />
            Quay lại nhập hàng
          </button>
          <h1>Lịch sử nhập hàng</h1>
          <p>Phiếu đã nhập kho chỉ xem chi tiết, không sửa trực tiếp.</p>
        </div>
        <button type="button" className="page-button primary" onClick={props.onBack}>
          <FilePlus2 size={16} aria-hidden="true" />
          Tạo phiếu nhập mới
        </button>
      </header>
      <form
        className="page-panel purchase-filters"
        aria-label="Lọc phiếu nhập"
        onSubmit={(event) => {
          event.preventDefault();
          props.onSearch();
        }}
      >
        <label className="page-field">
          Từ ngày
          <DateInput id="purchase-from" value={filter.fromDate} onValueChange={(fromDate) => props.onFilterChange({ fromDate })} />
        </label>
        <label className="page-field">
          Đến ngày
          <DateInput id="purchase-to" value={filter.toDate} onValueChange={(toDate) => props.onFilterChange({ toDate })} />
        </label>
        <label className="page-field">
          Nhà cung cấp
          <input
            id="purchase-filter-supplier"
            type="text"
            autoComplete="off"
            placeholder="Tất cả nhà cung cấp"
            value={filter.supplier}
            onChange={(e) => props.onFilterChange({ supplier: e.target.value })}
          />
        </label>
        <label className="page-field">
          Thanh toán
          <select
            id="purchase-filter-status"
            value={filter.paymentStatus}
            onChange={(e) => props.onFilterChange({ paymentStatus: e.target.value as PurchaseHistoryFilter["paymentStatus"] })}
          >
            <option value="">Tất cả</option>
            <option value="paid">Đã trả</option>
            <option value="unpaid">Chưa trả</option>
          </select>
        </label>
        <div className="purchase-filter-actions">
          <button type="submit" className="page-button primary">
            Tìm phiếu
          </button>
          <button type="button" className="page-button" onClick={props.onClearFilter}>
            Xóa lọc
          </button>
        </div>
      </form>
      <div className="purchase-history-body">
        <section className="page-panel purchase-history-list" aria-labelledby="purchase-history-title">
          <div className="page-panel-head">
            <h2 id="purchase-history-title">Danh sách phiếu nhập</h2>
            <span className="purchase-count">{rows.length} phiếu</span>
          </div>
          {rows.length === 0 && !props.loading ? (
            <div className="page-empty">
              <FileSearch size={28} aria-hidden="true" />
              <strong>Chưa có phiếu nhập phù hợp</strong>
              <span>Thử thay đổi khoảng ngày hoặc bộ lọc.</span>
            </div>
          ) : (
            <div className="purchase-table-wrap">
              <table className="purchase-table purchase-history-table">
                <thead>
                  <tr>
                    <th>Ngày nhập</th>
                    <th>Mã phiếu</th>
                    <th>Nhà cung cấp</th>
                    <th>Số hàng</th>
                    <th>Tổng tiền</th>
                    <th>Thanh toán</th>
                    <th aria-label="Xem" />
                  </tr>
                </thead>
                <tbody>
                  {rows.map((row) => (
                    <tr
                      key={row.id}
                      className={row.id === props.selectedId ? "is-selected" : undefined}
                      aria-selected={row.id === props.selectedId}
                      onClick={() => props.onOpen(row.id)}
                    >
                      <td>{showDate(row.purchaseDate)}</td>
                      <td>
                        <strong>{row.code}</strong>
                      </td>
                      <td>{supplierLabel(row.supplierName)}</td>
                      <td>
                        {row.itemCount} mặt hàng
                        <small className="purchase-sub">{formatNumber(row.totalQuantity)} sản phẩm</small>
                      </td>
                      <td className="purchase-line-total">{formatPurchaseMoney(row.total)}</td>
                      <td>
                        <StatusPill status={row.paymentStatus} />
                      </td>
                      <td>
                        <button type="button" className="page-icon-button" aria-label={`Xem ${row.code}`}>
                          <Eye size={16} />
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </section>
        <aside className="page-panel purchase-detail" aria-label="Chi tiết phiếu nhập">
          {shown ? (
            <>
              <div className="page-panel-head">
                <div>
                  <p className="page-eyebrow">Chi tiết phiếu nhập</p>
                  <h2 className="purchase-detail-code">{shown.code}</h2>
                </div>
                <StatusPill status={shown.paymentStatus} />
              </div>
              <dl className="purchase-summary">
                <dt>Ngày nhập</dt>
                <dd>{showDate(shown.purchaseDate)}</dd>
                <dt>Nhà cung cấp</dt>
                <dd>{supplierLabel(shown.supplierName)}</dd>
                <dt>Ghi chú</dt>
                <dd>{shown.note === "" ? "Không có" : shown.note}</dd>
              </dl>
              <ul className="purchase-detail-lines">
                {shown.items.map((item) => (
                  <li key={item.id}>
                    <span>
                      <strong>{item.productName}</strong>
                      <small>
                        {formatNumber(item.quantity)} {item.unit} × <span className="purchase-money">{formatPurchaseMoney(item.unitCost)}</span>
                      </small>
                    </span>
                    <b>{formatPurchaseMoney(item.lineTotal)}</b>
                  </li>
                ))}
              </ul>
              <div className="purchase-detail-total">
                <span>Tổng tiền</span>
                <strong>{formatPurchaseMoney(shown.total)}</strong>
              </div>
              <p className="purchase-sub">Tồn kho và giá nhập gần nhất đã được cập nhật.</p>
            </>
          ) : (
            <div className="page-empty">
              <FileSearch size={28} aria-hidden="true" />
              <strong>Chọn một phiếu để xem</strong>
              <span>Chi tiết hàng nhập sẽ hiển thị tại đây.</span>
            </div>
          )}
        </aside>
      </div>
    </div>
  );
}
