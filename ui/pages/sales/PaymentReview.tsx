import { MoneyInput } from "../../shell/inputs/MoneyInput";
import { numericFieldOf } from "../../shell/inputs/numericFields";
import { SALE_LIMITS } from "./cart";
import type { AppSettings } from "../../shell/records";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { BalanceLine, TransferAccount } from "./CheckoutPanel";
import { formatMoney } from "./format";
import { METHOD_LABELS, roundedAmount } from "./payment";
import type { OpenOrder, PaymentMethod } from "./records";
import { Dialog } from "../../shell/dialog/Dialog";

interface Props {
  method: PaymentMethod;
  order: OpenOrder;
  total: number;
  listedCount: number;
  settings: AppSettings | null;
  error: string;
  busy: boolean;
  onCash: (amount: number) => void;
  onClose: () => void;
  onComplete: () => void;
}

export const REVIEW_CASH_ID = "sales-review-cash";

/**
 * "Đúng tiền" and "Tiền tròn": written through the review's cash field, so
 * that it shows the amount whatever it held (a refused slip included).
 */
export function fillReviewCash(amount: number, onCash: (amount: number) => void) {
  const field = numericFieldOf(document.getElementById(REVIEW_CASH_ID));
  if (field) field.write(amount);
  else onCash(amount);
}

export function PaymentReview({ method, order, total, listedCount, settings, error, busy, onCash, onClose, onComplete }: Props) {
  return (
    <Dialog
      id="sales-payment-review"
      className="sales-dialog payment-review"
      title={`Thanh toán ${METHOD_LABELS[method].toLowerCase()}`}
      description="Kiểm tra thông tin trước khi hoàn tất giao dịch."
      closeLabel="Đóng"
      onClose={onClose}
      onSubmit={onComplete}
      initialFocus={method === "cash" ? `#${REVIEW_CASH_ID}` : ".payment-complete"}
    >
      <dl className="payment-summary">
        <div>
          <dt>Đơn hàng</dt>
          <dd>{order.label}</dd>
        </div>
        <div>
          <dt>Số mặt hàng</dt>
          <dd>{listedCount}</dd>
        </div>
        <div className="payment-total">
          <dt>Tổng thanh toán</dt>
          <dd>{formatMoney(total)}</dd>
        </div>
        {order.customerName.trim() !== "" && (
          <div>
            <dt>Khách hàng</dt>
            <dd>{order.customerName}</dd>
          </div>
        )}
      </dl>
      {method === "cash" && (
        <div className="payment-cash">
          <label htmlFor={REVIEW_CASH_ID}>
            Tiền khách đưa <ShortcutKey shortcut="F2" />
          </label>
          <MoneyInput
            id={REVIEW_CASH_ID}
            variant="prominent"
            max={SALE_LIMITS.cash}
            value={order.cashReceived === 0 ? "" : order.cashReceived}
            onValueChange={(value) => onCash(value === "" ? 0 : value)}
          />
          <div className="payment-cash-actions">
            <button type="button" onClick={() => fillReviewCash(total, onCash)}>
              Đúng tiền <ShortcutKey shortcut="F3" />
            </button>
            <button type="button" onClick={() => fillReviewCash(roundedAmount(total), onCash)}>
              Tiền tròn <ShortcutKey shortcut="F4" />
            </button>
            <span className="payment-hint">
              <ShortcutKey shortcut="K" /> thêm 000 trong ô
            </span>
          </div>
          <BalanceLine total={total} received={order.cashReceived} />
        </div>
      )}
      {method === "transfer" && settings && (
        <div className="payment-transfer">
          <TransferAccount settings={settings} />
          <small>Chỉ xác nhận sau khi đã kiểm tra tiền vào tài khoản.</small>
        </div>
      )}
      {method === "debt" && (
        <div className="payment-debt">
          <strong>Ghi vào sổ nợ của {order.customerName.trim() || "khách hàng"}</strong>
          <small>Tên khách hàng là bắt buộc để hoàn tất.</small>
        </div>
      )}
      {error && (
        <p className="payment-error" role="alert">
          {error}
        </p>
      )}
      <footer className="sales-dialog-actions">
        <button type="button" onClick={onClose}>
          Quay lại đơn
        </button>
        <button type="submit" className="primary payment-complete" disabled={busy}>
          {busy ? "Đang hoàn tất..." : "Hoàn tất giao dịch"} <ShortcutKey shortcut="Enter" />
        </button>
      </footer>
    </Dialog>
  );
}
