// The notices a page shows: a success toast that leaves by itself, and an
// error that stays until closed. Two looks: a stack of cards at the bottom
// right of the window (`Notices`), or a green toast with an error banner in
// the page's flow (`Toast`, `ErrorAlert`). Inside the shell every page's
// toast stands in the shell's own place for notices (`ToastPlace`), where it
// covers no control of any page; so does the counter's error.
import { createContext, useCallback, useContext, useEffect, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { AlertCircle, Check, CheckCircle2, X } from "lucide-react";
import type { PageId } from "../records";
import "./dialog.css";

/** How long a success toast stays, for every page that shows one; the pages differ. */
export const TOAST_MS = {
  sales: 2800,
  products: 2600,
  purchases: 3500,
  debts: 3500,
  today: 4000,
  settings: 4000,
} as const satisfies Partial<Record<PageId, number>>;

/** A toast text that clears itself `ms` after it was set; a new text restarts the time, "" clears it. */
export function useToast(ms: number): [string, (text: string) => void] {
  const [toast, setToast] = useState({ text: "", serial: 0 });
  useEffect(() => {
    if (toast.text === "") return;
    // Clears only the toast it was set for: an expiry that fires after a newer
    // toast was asked for, but before it was drawn, must not take it away.
    const { serial } = toast;
    const timer = window.setTimeout(() => setToast((t) => (t.serial === serial ? { ...t, text: "" } : t)), ms);
    return () => window.clearTimeout(timer);
  }, [toast, ms]);
  const show = useCallback((text: string) => setToast((t) => ({ text, serial: t.serial + 1 })), []);
  return [toast.text, show];
}

/** Where the page's toasts are drawn; none outside the shell (they stay in the page). */
export const ToastPlace = createContext<HTMLElement | null>(null);

function InToastPlace({ children }: { children: ReactNode }) {
  const place = useContext(ToastPlace);
  return place ? createPortal(children, place) : <>{children}</>;
}

interface NoticesProps {
  toast: string;
  error: string;
  onCloseError: () => void;
  /** Further notices above the toast, in its place. */
  children?: ReactNode;
  /** The error stands in the toast's place too: a page with no free corner, whose every stretch holds controls. */
  errorWithToast?: boolean;
}

/** The stack of notices at the bottom right of the window. */
export function Notices({ toast, error, onCloseError, children, errorWithToast = false }: NoticesProps) {
  const errorNotice = error !== "" && (
    <div className="notice notice--error" role="alert">
      <span>{error}</span>
      <button type="button" className="dialog-close" aria-label="Đóng thông báo lỗi" onClick={onCloseError}>
        <X size={16} />
      </button>
    </div>
  );
  return (
    <div className="notice-stack">
      <InToastPlace>
        {children}
        {errorWithToast && errorNotice}
        {toast !== "" && (
          <div className="notice notice--toast" role="status">
            <Check size={18} aria-hidden="true" />
            <span>{toast}</span>
          </div>
        )}
      </InToastPlace>
      {!errorWithToast && errorNotice}
    </div>
  );
}

/** A green success toast with its own "Đóng". */
export function Toast({ text, onClose }: { text: string; onClose: () => void }) {
  return (
    <InToastPlace>
      <div className="toast-banner" role="status">
        <CheckCircle2 size={18} aria-hidden="true" />
        <span>{text}</span>
        <button type="button" className="dialog-close" aria-label="Đóng" onClick={onClose}>
          <X size={16} />
        </button>
      </div>
    </InToastPlace>
  );
}

/** An error banner in the page's flow; its one button closes it (or retries, by its label). */
export function ErrorAlert({ text, onClose, closeLabel = "Đóng" }: { text: string; onClose: () => void; closeLabel?: string }) {
  return (
    <div className="error-banner" role="alert">
      <AlertCircle size={18} aria-hidden="true" />
      <span>{text}</span>
      <button type="button" onClick={onClose}>
        {closeLabel}
      </button>
    </div>
  );
}
