import { useRef, type FormEvent, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { X } from "lucide-react";
import { useFocusTrap } from "../shell/shortcuts/useFocusTrap";

interface Props {
  eyebrow: string;
  title: string;
  tone?: "default" | "danger";
  /** Disables the header's close button. */
  closeDisabled?: boolean;
  onClose: () => void;
  /** A mouse press on the backdrop itself closes the dialog. */
  closeOnBackdrop?: boolean;
  onSubmit?: (event: FormEvent<HTMLFormElement>) => void;
  onKeyDown?: (event: KeyboardEvent<HTMLFormElement>) => void;
  children: ReactNode;
  testId?: string;
}

/** A modal dialog of the end-of-day pages: the focus stays inside it. */
export function PageDialog({ eyebrow, title, tone = "default", closeDisabled, onClose, closeOnBackdrop, onSubmit, onKeyDown, children, testId }: Props) {
  const dialog = useRef<HTMLFormElement>(null);
  useFocusTrap(dialog);
  const onBackdrop = (event: MouseEvent<HTMLDivElement>) => {
    if (closeOnBackdrop && event.target === event.currentTarget) onClose();
  };
  return (
    <div className="eod-backdrop" role="presentation" onMouseDown={onBackdrop}>
      <form
        ref={dialog}
        className={`eod-dialog eod-dialog--${tone}`}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        data-testid={testId}
        noValidate
        onKeyDown={onKeyDown}
        onSubmit={(event) => {
          event.preventDefault();
          onSubmit?.(event);
        }}
      >
        <header className="eod-dialog-head">
          <div>
            <span className="eod-eyebrow">{eyebrow}</span>
            <h2>{title}</h2>
          </div>
          <button type="button" className="eod-icon-button" aria-label="Đóng" disabled={closeDisabled} onClick={onClose}>
            <X size={18} />
          </button>
        </header>
        {children}
      </form>
    </div>
  );
}
