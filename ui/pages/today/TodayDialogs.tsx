// The Today page's three dialogs: a new expense, the backup list, and the
// confirmation of a restore. The page holds which one is open and what each does.
import { useEffect, useRef, type KeyboardEvent } from "react";
import { AlertTriangle, CheckCircle2 } from "lucide-react";
import { Dialog } from "../../shell/dialog/Dialog";
import { MoneyInput } from "../../shell/inputs/MoneyInput";
import type { NumericValue } from "../../shell/inputs/amount";
import type { BackupRecord, ExpenseCategory } from "../../shell/records";
import { formatDateTime } from "../common/format";
import { Empty } from "./Empty";
import { EXPENSE_CATEGORIES, RESTORE_CONFIRMATION, backupRowTitle, isRestorable } from "./labels";

export function ExpenseDialog(props: {
  busy: boolean;
  error: string;
  amount: NumericValue;
  onAmount: (value: NumericValue) => void;
  category: ExpenseCategory;
  onCategory: (value: ExpenseCategory) => void;
  description: string;
  onDescription: (text: string) => void;
  onClose: () => void;
  onSubmit: () => void;
}) {
  const { busy, error, amount, category, description } = props;
  return (
    <Dialog layout="sections" eyebrow="Chi phí trong ngày" title="Ghi một khoản chi" onClose={props.onClose} onBackdrop={props.onClose} onSubmit={props.onSubmit} testId="expense-dialog">
      <div className="dialog-body">
        <label className="eod-field">
          <span>Số tiền *</span>
          <MoneyInput value={amount} onValueChange={props.onAmount} min={1} autoFocus aria-label="Số tiền" />
        </label>
        <label className="eod-field">
          <span>Loại chi *</span>
          <select value={category} onChange={(event) => props.onCategory(event.target.value as ExpenseCategory)}>
            {EXPENSE_CATEGORIES.map((c) => (
              <option key={c.value} value={c.value}>
                {c.label}
              </option>
            ))}
          </select>
        </label>
        <label className="eod-field">
          <span>Nội dung *</span>
          <textarea maxLength={500} value={description} placeholder="Ví dụ: Tiền giao hàng buổi sáng" onChange={(event) => props.onDescription(event.target.value)} />
        </label>
        {error && <p className="eod-error" role="alert">{error}</p>}
      </div>
      <footer className="dialog-actions">
        <button type="button" className="eod-button" onClick={props.onClose}>
          Hủy
        </button>
        <button type="submit" className="eod-button eod-button--primary" disabled={busy}>
          {busy ? "Đang lưu..." : "Ghi khoản chi"}
        </button>
      </footer>
    </Dialog>
  );
}

export function BackupListDialog(props: {
  busy: boolean;
  error: string;
  backups: BackupRecord[];
  onRestore: (id: number) => void;
  onBackup: () => void;
  onClose: () => void;
}) {
  const { busy, error, backups } = props;
  return (
    <Dialog layout="sections" eyebrow="Chỉ tạo khi bạn yêu cầu" title="Danh sách bản sao lưu" onClose={props.onClose} testId="backup-list-dialog">
      <div className="dialog-body">
        {backups.length === 0 ? (
          <Empty title="Chưa có bản sao lưu" text="Chọn “Sao lưu ngay” để tạo bản đầu tiên." />
        ) : (
          <ul className="today-backup-list">
            {backups.map((row) => (
              <li key={row.id} className="today-backup-row" data-backup-id={row.id}>
                {row.status === "success" ? (
                  <CheckCircle2 size={18} className="ok" aria-hidden="true" />
                ) : (
                  <AlertTriangle size={18} className="warn" aria-hidden="true" />
                )}
                <span className="today-row-main">
                  <strong>{backupRowTitle(row)}</strong>
                  <small>
                    {formatDateTime(row.createdAt)} · {row.status === "success" ? "Thành công" : row.errorMessage}
                  </small>
                  <small className="today-backup-location">{row.location}</small>
                </span>
                {isRestorable(row) && (
                  <button type="button" className="eod-button eod-button--small" onClick={() => props.onRestore(row.id)}>
                    Phục hồi
                  </button>
                )}
              </li>
            ))}
          </ul>
        )}
        {error && <p className="eod-error" role="alert">{error}</p>}
      </div>
      <footer className="dialog-actions">
        <button type="button" className="eod-button" onClick={props.onClose}>
          Đóng
        </button>
        <button type="button" className="eod-button eod-button--primary" disabled={busy} onClick={props.onBackup}>
          {busy ? "Đang sao lưu..." : "Tạo bản sao lưu mới"}
        </button>
      </footer>
    </Dialog>
  );
}

export function RestoreTodayDialog(props: {
  busy: boolean;
  error: string;
  restorable: { id: number; createdAt: string; fileName: string }[];
  selected: number | null;
  onSelect: (id: number) => void;
  confirmation: string;
  onConfirmation: (text: string) => void;
  onBack: () => void;
  onClose: () => void;
  onSubmit: () => void;
}) {
  const back = useRef<HTMLButtonElement>(null);
  useEffect(() => back.current?.focus(), []);
  // Enter never restores here: a press anywhere in the dialog goes back to the list.
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    event.stopPropagation();
    if (!props.busy) props.onBack();
  };
  const ready = props.confirmation.trim() === RESTORE_CONFIRMATION;
  return (
    <Dialog layout="sections" eyebrow="Hành động nguy hiểm" title="Xác nhận phục hồi dữ liệu" tone="danger" closeDisabled={props.busy} onClose={props.onClose} onKeyDown={onKeyDown} onSubmit={props.onSubmit} testId="restore-dialog">
      <div className="dialog-body">
        <div className="eod-warning">
          <AlertTriangle size={20} aria-hidden="true" />
          <div>
            <strong>Dữ liệu hiện tại sẽ bị thay thế</strong>
            <p>Ứng dụng sẽ tự tạo một bản an toàn trước khi phục hồi. Đơn bán, hàng hóa, công nợ và chi phí sẽ quay về trạng thái của bản đã chọn.</p>
          </div>
        </div>
        <label className="eod-field">
          <span>Bản sao lưu</span>
          <select value={props.selected ?? ""} onChange={(event) => props.onSelect(Number(event.target.value))}>
            {props.restorable.map((row) => (
              <option key={row.id} value={row.id}>
                {formatDateTime(row.createdAt)} — {row.fileName}
              </option>
            ))}
          </select>
        </label>
        <label className="eod-field">
          <span>
            Nhập <b>PHỤC HỒI</b> để xác nhận
          </span>
          <input
            type="text"
            autoComplete="off"
            placeholder="PHỤC HỒI"
            value={props.confirmation}
            onChange={(event) => props.onConfirmation(event.target.value)}
            data-testid="restore-confirmation"
          />
        </label>
        {props.error && <p className="eod-error" role="alert">{props.error}</p>}
      </div>
      <footer className="dialog-actions">
        <button ref={back} type="button" className="eod-button" disabled={props.busy} onClick={props.onBack}>
          Quay lại
        </button>
        <button type="submit" className="eod-button eod-button--danger" disabled={props.busy || !ready}>
          {props.busy ? "Đang phục hồi..." : "Thay thế và phục hồi"}
        </button>
      </footer>
    </Dialog>
  );
}
