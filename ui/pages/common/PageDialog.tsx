// A modal dialog of a back-office page (Purchases, Debts): the focus stays
// inside it; its keys are the page's shortcuts (allowed in dialogs).
import { useEffect, useRef, type ReactNode } from "react";
import { X } from "lucide-react";
import { useFocusTrap } from "../../shell/shortcuts/useFocusTrap";
import "./common.css";

interface Props {
  id: string;
  title: ReactNode;
  /** A small line above the title. */
  eyebrow?: ReactNode;
  role?: "dialog" | "alertdialog";
  className?: string;
  /** The element focused when the dialog opens (a selector inside it). */
  initialFocus?: string;
  /** A mouse press on the backdrop itself; left out where only buttons close the dialog. */
  onBackdrop?: () => void;
  /** Shows the close button labelled "Đóng". */
  onClose?: () => void;
  children: ReactNode;
}

export function PageDialog({ id, title, eyebrow, role = "dialog", className, initialFocus, onBackdrop, onClose, children }: Props) {
  const dialog = useRef<HTMLElement>(null);
  useFocusTrap(dialog);
  useEffect(() => {
    const target = initialFocus ? dialog.current?.querySelector<HTMLElement>(initialFocus) : null;
    (target ?? dialog.current)?.focus();
  }, [initialFocus]);

  return (
    <div
      className="page-dialog-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onBackdrop?.();
      }}
    >
      <section
        ref={dialog}
        id={id}
        className={["page-dialog", className].filter(Boolean).join(" ")}
        role={role}
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        tabIndex={-1}
      >
        <header className="page-dialog-header">
          <div>
            {eyebrow && <p className="page-dialog-eyebrow">{eyebrow}</p>}
            <h2 id={`${id}-title`}>{title}</h2>
          </div>
          {onClose && (
            <button type="button" className="page-icon-button" aria-label="Đóng" onClick={onClose}>
              <X size={16} />
            </button>
          )}
        </header>
        {children}
      </section>
    </div>
  );
}
