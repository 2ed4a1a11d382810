// The counter's six dialogs, one open at a time; the page holds which one
// (`SalesDialog`) and what each does, each dialog its own fields.
import type { AppSettings } from "../../shell/records";
import { ConfirmDialog } from "./ConfirmDialog";
import { formatMoney } from "./format";
import { PaymentReview } from "./PaymentReview";
import { QuickAddDialog, type QuickAddFields } from "./QuickAddDialog";
import type { OpenOrder, PaymentMethod, SaleOrder, ShownProduct } from "./records";
import { ReturnDialog } from "./ReturnDialog";

export type SalesDialog =
  | { kind: "review"; method: PaymentMethod }
  | { kind: "quickAdd" }
  | { kind: "removeLine"; productId: number }
  | { kind: "price"; productId: number; name: string; previous: number; price: number }
  | { kind: "close"; orderId: string; label: string }
  | { kind: "return" };

interface Props {
  dialog: SalesDialog | null;
  busy: boolean;
  error: string;
  active: OpenOrder | undefined;
  total: number;
  listedCount: number;
  /** The products of the lines, for the line a dialog names. */
  productsById: ReadonlyMap<number, ShownProduct>;
  settings: AppSettings | null;
  units: string[];
  /** The order of the history the return dialog works on. */
  returnOrder: SaleOrder | null;
  onClose: () => void;
  onCash: (amount: number) => void;
  onComplete: () => void;
  onQuickAdd: (fields: QuickAddFields) => Promise<boolean>;
  onConfirmClose: (orderId: string) => void;
  onRemoveLine: (productId: number) => void;
  onKeepPrice: () => void;
  onNewPrice: () => void;
  onReturnClose: () => void;
  onReturn: (chosen: Record<number, number>, reason: string) => void;
}

export function SalesDialogs(props: Props) {
  return (
    <>
      <QuickAddDialog open={props.dialog?.kind === "quickAdd"} units={props.units} busy={props.busy} onClose={props.onClose} onAdd={props.onQuickAdd} />
      <OpenDialog {...props} />
    </>
  );
}

/** Every dialog but the quick add, which stays mounted to keep its fields. */
function OpenDialog(props: Props) {
  const { dialog, busy, active } = props;
  if (dialog?.kind === "review" && active)
    return (
      <PaymentReview
        method={dialog.method}
        order={active}
        total={props.total}
        listedCount={props.listedCount}
        settings={props.settings}
        error={props.error}
        busy={busy}
        onCash={props.onCash}
        onClose={props.onClose}
        onComplete={props.onComplete}
      />
    );
  if (dialog?.kind === "close")
    return (
      <ConfirmDialog
        id="sales-close-order"
        title={`Hủy ${dialog.label}?`}
        text="Bạn đang muốn hủy đơn này? Toàn bộ hàng và thông tin khách trong đơn sẽ bị xóa."
        cancelText="Quay lại"
        confirmText={busy ? "Đang hủy..." : "Đóng đơn"}
        focus="confirm"
        danger
        busy={busy}
        onCancel={props.onClose}
        onConfirm={() => props.onConfirmClose(dialog.orderId)}
      />
    );
  if (dialog?.kind === "removeLine") {
    // Named, so that a key pressed on a line scrolled out of sight removes nothing unseen.
    const product = props.productsById.get(dialog.productId);
    const quantity = active?.items.find((l) => l.productId === dialog.productId)?.quantity ?? 0;
    return (
      <ConfirmDialog
        id="sales-remove-line"
        title="Xóa dòng hàng khỏi đơn?"
        text={
          <>
            {product && (
              <strong className="sales-confirm-line">
                {product.name} · {quantity} {product.unit}
              </strong>
            )}
            Thao tác chỉ xóa dòng đang chọn khỏi đơn hiện tại, không ảnh hưởng tồn kho.
          </>
        }
        cancelText="Không xóa"
        confirmText="Xóa dòng hàng"
        focus="cancel"
        danger
        onCancel={props.onClose}
        onConfirm={() => props.onRemoveLine(dialog.productId)}
      />
    );
  }
  if (dialog?.kind === "price")
    return (
      <ConfirmDialog
        id="sales-price-confirm"
        title="Xác nhận đổi giá bán?"
        text={`${dialog.name} sẽ được bán với giá ${formatMoney(dialog.price)} thay vì ${formatMoney(dialog.previous)} trong đơn này.`}
        cancelText="Giữ giá cũ"
        confirmText="Dùng giá mới"
        focus="cancel"
        onCancel={props.onKeepPrice}
        onConfirm={props.onNewPrice}
      />
    );
  if (dialog?.kind === "return" && props.returnOrder)
    return (
      <ReturnDialog order={props.returnOrder} busy={busy} onClose={props.onReturnClose} onSubmit={props.onReturn} />
    );
  return null;
}
