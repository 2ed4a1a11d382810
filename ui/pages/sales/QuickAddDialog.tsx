import { useState } from "react";
import { MoneyInput } from "../../shell/inputs/MoneyInput";
import { SALE_LIMITS } from "./cart";
import { Dialog } from "../../shell/dialog/Dialog";

export interface QuickAddFields {
  name: string;
  salePrice: number;
  unit: string;
  barcode: string;
}

/** A scan while the dialog is open fills this field (the page writes it as typing does). */
export const QUICK_BARCODE_ID = "sales-quick-barcode";

const EMPTY_FIELDS: QuickAddFields = { name: "", salePrice: 0, unit: "Đơn vị", barcode: "" };

interface Props {
  open: boolean;
  units: string[];
  busy: boolean;
  onClose: () => void;
  /** Creates the product and adds it to the order; true when it did. */
  onAdd: (fields: QuickAddFields) => Promise<boolean>;
}

/**
 * Stays mounted while the counter is, drawing nothing when closed: a dialog
 * closed unsent opens again as it was left, and after a product was added
 * only its unit stays.
 */
export function QuickAddDialog({ open, units, busy, onClose, onAdd }: Props) {
  const [fields, setFields] = useState(EMPTY_FIELDS);
  if (!open) return null;
  const onChange = (changes: Partial<QuickAddFields>) => setFields((shown) => ({ ...shown, ...changes }));
  const submit = async () => {
    if (await onAdd(fields)) setFields((shown) => ({ ...EMPTY_FIELDS, unit: shown.unit }));
  };
  const unitChoices = units.includes(fields.unit) ? units : [fields.unit, ...units];
  return (
    <Dialog
      className="sales-dialog"
      id="sales-quick-add"
      title="Thêm nhanh hàng hóa"
      description="Tạo hàng tối thiểu và thêm ngay vào đơn hiện tại."
      onClose={onClose}
      onSubmit={() => void submit()}
      initialFocus="#sales-quick-name"
    >
      <div className="sales-dialog-body">
        <label className="checkout-field">
          <span>Tên hàng hóa *</span>
          <input
            id="sales-quick-name"
            value={fields.name}
            placeholder="Ví dụ: Nước suối 500ml"
            onChange={(event) => onChange({ name: event.target.value })}
          />
        </label>
        <label className="checkout-field">
          <span>Giá bán *</span>
          <MoneyInput
            id="sales-quick-price"
            min={1}
            max={SALE_LIMITS.unitPrice}
            value={fields.salePrice === 0 ? "" : fields.salePrice}
            onValueChange={(value) => onChange({ salePrice: value === "" ? 0 : value })}
          />
        </label>
        <label className="checkout-field">
          <span>Đơn vị chính</span>
          <select id="sales-quick-unit" value={fields.unit} onChange={(event) => onChange({ unit: event.target.value })}>
            {unitChoices.map((unit) => (
              <option key={unit} value={unit}>
                {unit}
              </option>
            ))}
          </select>
        </label>
        <label className="checkout-field">
          <span>Mã vạch (không bắt buộc)</span>
          <input
            id={QUICK_BARCODE_ID}
            value={fields.barcode}
            placeholder="Quét hoặc nhập mã vạch"
            onChange={(event) => onChange({ barcode: event.target.value })}
          />
        </label>
        <p className="checkout-note">Hệ thống khởi tạo 1 {fields.unit} để có thể bán ngay; sau giao dịch tồn sẽ về 0.</p>
      </div>
      <footer className="sales-dialog-actions">
        <button type="button" onClick={onClose}>
          Hủy
        </button>
        <button type="submit" className="primary" disabled={busy}>
          Thêm vào đơn và bán ngay
        </button>
      </footer>
    </Dialog>
  );
}
