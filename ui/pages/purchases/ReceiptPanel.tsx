// The right column of the create view: the receipt's common fields, its
// total and the two buttons.
import { memo } from "react";
import { Check } from "lucide-react";
import type { PurchasePaymentStatus } from "../../shell/records";
import { ShortcutKey } from "../../shell/shortcuts/ShortcutKey";
import { formatNumber } from "../../shell/inputs/amount";
import { DateInput } from "../../shell/inputs/DateInput";
import { PageTextField } from "../common/PageTextField";
import { textWidthStyle } from "../textWidth";
import { formatPurchaseMoney } from "./format";
import type { ReceiptTotals } from "./receipt";

export interface ReceiptFields {
  purchaseDate: string;
  supplierName: string;
  note: string;
  paymentStatus: PurchasePaymentStatus;
}

interface Props {
  fields: ReceiptFields;
  lineCount: number;
  totals: ReceiptTotals;
  submittable: boolean;
  onChange: (change: Partial<ReceiptFields>) => void;
  onCancel: () => void;
  onSubmit: () => void;
}

const CHOICES: [PurchasePaymentStatus, string][] = [
  ["paid", "Đã trả"],
  ["unpaid", "Chưa trả"],
];

const sameTotals = (a: ReceiptTotals, b: ReceiptTotals) =>
  a.total === b.total && a.totalQuantity === b.totalQuantity && a.invalidCount === b.invalidCount;

// Drawn again only when what it shows changes (the totals are made afresh on
// each render of the page, so they are compared by value): a key in the
// product search does not draw it.
export const ReceiptPanel = memo(
  function ReceiptPanel({ fields, lineCount, totals, submittable, onChange, onCancel, onSubmit }: Props) {
    const shownTotal = totals.total === null ? "—" : formatPurchaseMoney(totals.total);
    return (
      <section className="page-panel purchase-receipt" aria-labelledby="purchase-receipt-title">
        <div className="page-panel-head">
          <div>
            <h2 id="purchase-receipt-title">Thông tin phiếu nhập</h2>
            <p>Điền thông tin chung cho lần hàng về</p>
          </div>
        </div>
        <label className="page-field">
          <span>
            Ngày nhập <b className="required">*</b>
          </span>
          <DateInput id="purchase-date" value={fields.purchaseDate} required onValueChange={(purchaseDate) => onChange({ purchaseDate })} />
        </label>
        <PageTextField
          id="purchase-supplier"
          label="Nhà cung cấp"
          mark="optional"
          maxLength={200}
          placeholder="Ví dụ: Nhà phân phối Minh Phát"
          value={fields.supplierName}
          onChange={(supplierName) => onChange({ supplierName })}
        />
        <PageTextField
          id="purchase-note"
          multiline
          label="Ghi chú"
          mark="optional"
          maxLength={500}
          placeholder="Ví dụ: giao hàng buổi sáng"
          value={fields.note}
          onChange={(note) => onChange({ note })}
        />
        <div className="page-field" role="group" aria-labelledby="purchase-payment-label">
          <span id="purchase-payment-label">Thanh toán cho cả phiếu</span>
          <div className="purchase-payment-choices">
            {CHOICES.map(([status, label]) => (
              <button
                key={status}
                type="button"
                className={fields.paymentStatus === status ? "purchase-choice is-chosen" : "purchase-choice"}
                aria-pressed={fields.paymentStatus === status}
                onClick={() => onChange({ paymentStatus: status })}
              >
                {fields.paymentStatus === status && <Check size={16} aria-hidden="true" />}
                {label}
              </button>
            ))}
          </div>
          {fields.paymentStatus === "unpaid" && (
            <p className="purchase-unpaid-note">Số tiền sẽ được ghi vào Nợ nhà cung cấp trong Sổ nợ.</p>
          )}
        </div>
        <div className="purchase-total">
          <span>Tổng tiền phiếu nhập</span>
          <small>
            {lineCount} mặt hàng · Tổng số lượng: {formatNumber(totals.totalQuantity)}
          </small>
          <strong className="purchase-total-amount" style={textWidthStyle("--money-em", shownTotal)}>
            {shownTotal}
          </strong>
          <small>Tồn kho sẽ tăng ngay sau khi xác nhận.</small>
        </div>
        {totals.invalidCount > 0 && (
          <p className="purchase-invalid-note" role="status">
            Còn {totals.invalidCount} dòng chưa hợp lệ. Hãy kiểm tra số lượng và giá mua.
          </p>
        )}
        <div className="purchase-actions">
          <button type="button" className="page-button" disabled={lineCount === 0} onClick={onCancel}>
            Hủy phiếu
          </button>
          <button type="button" className="page-button primary purchase-submit" disabled={!submittable} onClick={onSubmit}>
            Nhập kho <ShortcutKey shortcut="Ctrl+Enter" />
          </button>
        </div>
      </section>
    );
  },
  (before, after) =>
    before.fields === after.fields &&
    before.lineCount === after.lineCount &&
    before.submittable === after.submittable &&
    sameTotals(before.totals, after.totals) &&
    before.onChange === after.onChange &&
    before.onCancel === after.onCancel &&
    before.onSubmit === after.onSubmit,
);
