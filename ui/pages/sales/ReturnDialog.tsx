import { useState, type KeyboardEvent } from "react";
import { QuantityInput } from "../../shell/inputs/QuantityInput";
import { useRefusedFields } from "../../shell/inputs/refusals";
import { formatMoney } from "./format";
import { returnSelection, returnable } from "./history";
import type { SaleOrder } from "./records";
import { Dialog } from "../../shell/dialog/Dialog";

interface Props {
  order: SaleOrder;
  busy: boolean;
  onClose: () => void;
  /** Records the return of the quantities chosen per line (by item id), with its reason. */
  onSubmit: (chosen: Record<number, number>, reason: string) => void;
}

/** Opens with nothing chosen and no reason: each opening is a return of its own. */
export function ReturnDialog({ order, busy, onClose, onSubmit }: Props) {
  const [chosen, setChosen] = useState<Record<number, number>>({});
  const [reason, setReason] = useState("");
  // Enter anywhere closes without recording; only the confirm button returns goods.
  function onKeyDown(event: KeyboardEvent<HTMLElement>) {
    if (event.key !== "Enter" || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    onClose();
  }
  const { amount } = returnSelection(order, chosen);
  const amountUnknown = useRefusedFields().any("#sales-return-dialog");
  return (
    <Dialog
      id="sales-return-dialog"
      className="sales-dialog sales-return"
      title={`Trả hàng · ${order.code}`}
      description="Hàng trả sẽ được cộng lại vào tồn kho."
      onClose={onClose}
      onKeyDown={onKeyDown}
      initialFocus=".sales-return-close"
    >
      <ul className="sales-return-lines">
        {order.items.map((item) => {
          const left = returnable(item);
          return (
            <li key={item.id} className={left <= 0 ? "is-disabled" : undefined}>
              <span>
                <strong>{item.productName}</strong>
                <small>
                  Đã mua {item.quantity} {item.unit} · Còn được trả {left}
                </small>
              </span>
              <QuantityInput
                id={`sales-return-quantity-${item.id}`}
                aria-label={`Số lượng trả ${item.productName}`}
                variant="compact"
                showStepper
                min={0}
                max={Math.max(0, left)}
                disabled={left <= 0}
                value={chosen[item.id] ?? 0}
                onValueChange={(value) => setChosen((shown) => ({ ...shown, [item.id]: value === "" ? 0 : value }))}
              />
            </li>
          );
        })}
      </ul>
      <label className="checkout-field sales-dialog-body">
        <span>Lý do trả hàng *</span>
        <textarea
          id="sales-return-reason"
          rows={3}
          value={reason}
          placeholder="Ví dụ: Khách đổi ý, hàng bị lỗi..."
          onChange={(event) => setReason(event.target.value)}
        />
      </label>
      <div className="sales-return-amount">
        <span>Số tiền theo hàng đã chọn</span>
        <strong>{amountUnknown ? "—" : formatMoney(amount)}</strong>
      </div>
      <footer className="sales-dialog-actions">
        <button type="button" className="sales-return-close" onClick={onClose}>
          Đóng
        </button>
        <button type="button" className="primary sales-return-submit" disabled={busy} onClick={() => onSubmit(chosen, reason)}>
          Xác nhận trả hàng
        </button>
      </footer>
    </Dialog>
  );
}
