import { useEffect, useRef, type KeyboardEvent } from "react";
import { AlertTriangle } from "lucide-react";
import type { BackupRecord } from "../../../shell/records";
import { Dialog } from "../../../shell/dialog/Dialog";
import { formatDateTime } from "../../common/format";

interface Props {
  record: BackupRecord;
  confirmed: boolean;
  saving: boolean;
  error: string;
  onConfirmed: (confirmed: boolean) => void;
  onClose: () => void;
  onSubmit: () => void;
}

export function RestoreBackupDialog({ record, confirmed, saving, error, onConfirmed, onClose, onSubmit }: Props) {
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  // Enter anywhere closes the dialog: a restore needs a click on its button.
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    event.stopPropagation();
    if (!saving) onClose();
  };
  return (
    <Dialog layout="sections" eyebrow="HÀNH ĐỘNG NGUY HIỂM" title="Xác nhận phục hồi dữ liệu" tone="danger" closeDisabled={saving} onClose={onClose} onKeyDown={onKeyDown} onSubmit={onSubmit} testId="settings-restore-dialog">
      <div className="dialog-body">
        <div className="eod-warning">
          <AlertTriangle size={20} aria-hidden="true" />
          <div>
            <strong>Dữ liệu hiện tại sẽ bị thay thế</strong>
            <p>Các đơn bán, phiếu nhập, hàng hóa và sổ nợ hiện tại sẽ quay về trạng thái của bản sao lưu đã chọn.</p>
          </div>
        </div>
        <dl className="backup-restore-facts">
          <div>
            <dt>Thời gian bản sao lưu</dt>
            <dd>{formatDateTime(record.createdAt)}</dd>
          </div>
          <div>
            <dt>Vị trí</dt>
            <dd>{record.location}</dd>
          </div>
        </dl>
        <label className="backup-restore-check">
          <input type="checkbox" checked={confirmed} onChange={(event) => onConfirmed(event.target.checked)} />
          <span>
            <strong>Tôi hiểu dữ liệu hiện tại sẽ bị thay thế</strong>
            <small>Ứng dụng sẽ tự tạo một bản an toàn trước khi bắt đầu.</small>
          </span>
        </label>
        {error && <p className="eod-error" role="alert">{error}</p>}
      </div>
      <footer className="dialog-actions">
        <button ref={cancel} type="button" className="eod-button" disabled={saving} onClick={onClose}>
          Hủy
        </button>
        <button type="submit" className="eod-button eod-button--danger" disabled={saving || !confirmed}>
          {saving ? "Đang phục hồi..." : "Xác nhận phục hồi"}
        </button>
      </footer>
    </Dialog>
  );
}
