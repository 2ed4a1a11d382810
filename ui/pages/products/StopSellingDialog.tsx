import { useEffect, useRef } from "react";
import { TriangleAlert } from "lucide-react";
import { Dialog } from "../../shell/dialog/Dialog";

interface Props {
  count: number;
  saving: boolean;
  onConfirm: () => void;
  onClose: () => void;
}

export function StopSellingDialog({ count, saving, onConfirm, onClose }: Props) {
  const back = useRef<HTMLButtonElement>(null);
  useEffect(() => back.current?.focus(), []);
  return (
    <Dialog
      layout="ruled"
      title={count === 1 ? "Ngừng bán sản phẩm này?" : `Ngừng bán ${count} sản phẩm?`}
      tone="warning"
      icon={<TriangleAlert size={22} />}
      onClose={onClose}
      onBackdrop={onClose}
      className="product-dialog stop-dialog"
    >
      <div className="dialog-body">
        <p className="stop-dialog__text">
          <strong>{count} sản phẩm</strong> sẽ không còn xuất hiện khi chọn hàng để bán. Dữ liệu lịch sử vẫn được giữ nguyên.
        </p>
        <div className="dialog-actions">
          <button type="button" ref={back} onClick={onClose}>
            Quay lại
          </button>
          <button type="button" className="danger" disabled={saving} onClick={onConfirm}>
            {saving ? "Đang lưu..." : "Xác nhận ngừng bán"}
          </button>
        </div>
      </div>
    </Dialog>
  );
}
