// The three dialogs of the create view.
import { Dialog } from "../../shell/dialog/Dialog";
import { formatNumber } from "../../shell/inputs/amount";
import { formatPurchaseMoney, paymentLabel, showDate } from "./format";
import type { ReceiptFields } from "./ReceiptPanel";

interface ConfirmProps {
  fields: ReceiptFields;
  lineCount: number;
  totalQuantity: number;
  total: number;
  submitting: boolean;
  onBack: () => void;
  onConfirm: () => void;
}

export function ConfirmReceiptDialog(props: ConfirmProps) {
  const { fields } = props;
  return (
    <Dialog
      id="purchase-confirm"
      className="page-dialog"
      title="Xác nhận nhập kho?"
      initialFocus=".purchase-confirm-button"
      onBackdrop={props.submitting ? undefined : props.onBack}
    >
      <p>
        Bạn sắp nhập <strong>{formatNumber(props.totalQuantity)} sản phẩm</strong> từ {props.lineCount} mặt hàng. Thao
        tác này sẽ tăng tồn kho và cập nhật giá nhập gần nhất.
      </p>
      <dl className="purchase-summary">
        <dt>Ngày nhập</dt>
        <dd>{showDate(fields.purchaseDate)}</dd>
        <dt>Nhà cung cấp</dt>
        <dd>{fields.supplierName === "" ? "Không ghi nhận" : fields.supplierName}</dd>
        <dt>Thanh toán</dt>
        <dd>{paymentLabel(fields.paymentStatus)}</dd>
        <dt>Tổng tiền</dt>
        <dd>
          <strong>{formatPurchaseMoney(props.total)}</strong>
        </dd>
      </dl>
      <div className="dialog-actions">
        <button type="button" className="page-button" disabled={props.submitting} onClick={props.onBack}>
          Kiểm tra lại
        </button>
        <button
          type="button"
          className="page-button primary purchase-confirm-button"
          disabled={props.submitting}
          onClick={props.onConfirm}
        >
          {props.submitting ? "Đang nhập kho..." : "Xác nhận nhập kho"}
        </button>
      </div>
    </Dialog>
  );
}

interface QuestionProps {
  onKeep: () => void;
  onConfirm: () => void;
}

export function RemoveLineDialog({ onKeep, onConfirm }: QuestionProps) {
  return (
    <Dialog id="purchase-remove-line" className="page-dialog" role="alertdialog" title="Xóa dòng hàng khỏi phiếu?" initialFocus=".purchase-keep">
      <p>Dòng hàng đang chọn sẽ bị xóa khỏi phiếu nhập hiện tại.</p>
      <div className="dialog-actions">
        <button type="button" className="page-button purchase-keep" onClick={onKeep}>
          Không xóa
        </button>
        <button type="button" className="page-button danger" onClick={onConfirm}>
          Xóa dòng hàng
        </button>
      </div>
    </Dialog>
  );
}

export function CancelReceiptDialog({ onKeep, onConfirm }: QuestionProps) {
  return (
    <Dialog id="purchase-cancel" className="page-dialog" role="alertdialog" title="Hủy phiếu nhập hiện tại?" initialFocus=".purchase-keep">
      <p>Toàn bộ dòng hàng và thông tin nhà cung cấp chưa lưu sẽ bị xóa.</p>
      <div className="dialog-actions">
        <button type="button" className="page-button purchase-keep" onClick={onKeep}>
          Quay lại phiếu
        </button>
        <button type="button" className="page-button danger" onClick={onConfirm}>
          Xác nhận hủy phiếu
        </button>
      </div>
    </Dialog>
  );
}
