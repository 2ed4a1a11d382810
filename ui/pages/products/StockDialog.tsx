import { useEffect, useRef } from "react";
import { QuantityInput } from "../../shell/inputs/QuantityInput";
import { useRefusedFields } from "../../shell/inputs/refusals";
import type { NumericValue } from "../../shell/inputs/amount";
import { formatNumber } from "../../shell/inputs/amount";
import type { Product } from "../../shell/records";
import { vietnameseLower } from "./catalogue";
import { Dialog } from "../../shell/dialog/Dialog";
import { expectedChange } from "./stockAdjustment";

interface Props {
  product: Product;
  counted: NumericValue;
  reason: string;
  error: string;
  saving: boolean;
  onCountedChange: (value: NumericValue) => void;
  onReasonChange: (text: string) => void;
  onSave: () => void;
  onClose: () => void;
}

export function StockDialog(props: Props) {
  const { product, counted, reason, error, saving } = props;
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  const change = expectedChange(counted === "" ? 0 : counted, product.stock, product.unit);
  const countedRefused = useRefusedFields().isRefused("actual-stock");
  return (
    <Dialog layout="ruled" title="Cập nhật số lượng thực tế" onClose={props.onClose} onBackdrop={props.onClose} className="product-dialog stock-dialog">
      <form
        className="dialog-body"
        onSubmit={(event) => {
          event.preventDefault();
          props.onSave();
        }}
      >
        <div className="stock-dialog__product">
          <span className="stock-dialog__emoji" aria-hidden="true">{product.emoji}</span>
          <div>
            <strong>{product.name}</strong>
            <span>
              {product.code} · Hiện còn {formatNumber(product.stock)} {vietnameseLower(product.unit)}
            </span>
          </div>
        </div>
        <label className="product-field" htmlFor="actual-stock">
          <span>Số lượng thực tế</span>
          <QuantityInput
            id="actual-stock"
            ref={field}
            value={counted}
            min={0}
            unit={product.unit}
            onValueChange={props.onCountedChange}
          />
        </label>
        <label className="product-field" htmlFor="stock-reason">
          <span>Lý do điều chỉnh *</span>
          <textarea
            id="stock-reason"
            rows={3}
            value={reason}
            placeholder="Ví dụ: Kiểm đếm thực tế cuối ngày"
            onChange={(event) => props.onReasonChange(event.target.value)}
          />
        </label>
        {error !== "" && (
          <p className="product-form-error" role="alert">
            {error}
          </p>
        )}
        <div className="stock-dialog__change">
          <span>Thay đổi dự kiến</span>
          <strong className={change.negative ? "is-negative" : undefined}>{countedRefused ? "—" : change.text}</strong>
        </div>
        <div className="dialog-actions">
          <button type="button" onClick={props.onClose}>
            Hủy
          </button>
          <button type="submit" className="primary" disabled={saving}>
            {saving ? "Đang lưu..." : "Lưu cập nhật"}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
