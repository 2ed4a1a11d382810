import { useEffect, useRef } from "react";
import { Store } from "lucide-react";
import { useFocusTrap } from "../shortcuts/useFocusTrap";

/** The owner name of the close dialog: while it is open, only its own shortcuts run. */
export const CLOSE_DIALOG_OWNER = "app-close";

interface Props {
  updateVariant: boolean;
  targetVersion: string;
  onCancel: () => void;
  onConfirm: () => void;
}

export function CloseDialog({ updateVariant, targetVersion, onCancel, onConfirm }: Props) {
  const backButton = useRef<HTMLButtonElement>(null);
  const dialog = useRef<HTMLElement>(null);
  // The dialog owns the keyboard: the focus stays inside it, so Enter can only
  // ever press one of its own two buttons. (Trapped before the first focus, so
  // a dialog underneath never pulls that focus back.)
  useFocusTrap(dialog);
  useEffect(() => backButton.current?.focus(), []);

  return (
    <div className="app-confirm-backdrop" role="presentation">
      <section
        ref={dialog}
        className="app-confirm-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="close-app-title"
        data-shortcut-owner={CLOSE_DIALOG_OWNER}
        tabIndex={-1}
      >
        <span className="app-confirm-icon" aria-hidden="true">
          <Store size={26} />
        </span>
        <h2 id="close-app-title">{updateVariant ? "Cập nhật và đóng ứng dụng?" : "Đóng VELM Compact?"}</h2>
        <p>
          {updateVariant
            ? `Ứng dụng sẽ sao lưu dữ liệu, cài phiên bản ${targetVersion} rồi mở lại.`
            : "Các đơn bán đang mở đã được tự động lưu. Bạn có thể quay lại để tiếp tục làm việc."}
        </p>
        <div className="app-confirm-actions">
          <button ref={backButton} type="button" onClick={onCancel}>
            Quay lại
          </button>
          {updateVariant ? (
            <button type="button" onClick={onConfirm}>
              Cập nhật và mở lại
            </button>
          ) : (
            <button type="button" className="danger" onClick={onConfirm}>
              Đóng ứng dụng
            </button>
          )}
        </div>
      </section>
    </div>
  );
}
