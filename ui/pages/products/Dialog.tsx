// The frame of the page's dialogs: a dark backdrop that closes on a mouse
// press outside, a header with "Đóng", and the modal marks the shortcut
// system reads.
import { useId, type ReactNode } from "react";
import { X } from "lucide-react";

interface Props {
  title: string;
  tone?: "regular" | "warning";
  icon?: ReactNode;
  onClose: () => void;
  children: ReactNode;
  className?: string;
}

export function Dialog({ title, tone = "regular", icon, onClose, children, className }: Props) {
  const titleId = useId();
  return (
    <div
      className="product-dialog-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <section
        className={["product-dialog", `product-dialog--${tone}`, className].filter(Boolean).join(" ")}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
      >
        <header className="product-dialog__header">
          {icon && <span className="product-dialog__icon" aria-hidden="true">{icon}</span>}
          <h2 id={titleId}>{title}</h2>
          <button type="button" className="product-dialog__close" aria-label="Đóng" title="Đóng" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </header>
        {children}
      </section>
    </div>
  );
}
