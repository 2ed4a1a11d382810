import { MoneyInput } from "../../shell/inputs/MoneyInput";
import { Dialog } from "../../shell/dialog/Dialog";

export interface QuickAddFields {
  name: string;
  salePrice: number;
  unit: string;
  barcode: string;
}

interface Props {
  fields: QuickAddFields;
  units: string[];
  busy: boolean;
  onChange: (changes: Partial<QuickAddFields>) => void;
  onClose: () => void;
  onSubmit: () => void;
}

export function QuickAddDialog({ fields, units, busy, onChange, onClose, onSubmit }: Props) {
  const unitChoices = units.includes(fields.unit) ? units : [fields.unit, ...units];
  return (
    <Dialog
      className="sales-dialog"
      id="sales-quick-add"
      title="Thêm nhanh hàng hóa"
      description="Tạo hàng tối thiểu và thêm ngay vào đơn hiện tại."
      onClose={onClose}
      onSubmit={onSubmit}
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
            id="sales-quick-barcode"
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
