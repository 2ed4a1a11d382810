// The notices a page keeps at the bottom right of the window: a success
// toast that leaves by itself, an error banner that stays until closed, and
// anything else the page adds.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { Check, X } from "lucide-react";
import "./common.css";

export const TOAST_MS = 3500;

/** A toast text that clears itself TOAST_MS after it was set; a new text restarts the time. */
export function useToast(): [string, (text: string) => void] {
  const [toast, setToast] = useState({ text: "", serial: 0 });
  useEffect(() => {
    if (toast.text === "") return;
    const timer = window.setTimeout(() => setToast((t) => ({ ...t, text: "" })), TOAST_MS);
    return () => window.clearTimeout(timer);
  }, [toast]);
  const show = useCallback((text: string) => setToast((t) => ({ text, serial: t.serial + 1 })), []);
  return [toast.text, show];
}

interface Props {
  toast: string;
  error: string;
  onCloseError: () => void;
  children?: ReactNode;
}

export function PageNotices({ toast, error, onCloseError, children }: Props) {
  return (
    <div className="page-notices">
      {children}
      {toast !== "" && (
        <div className="page-notice page-toast" role="status">
          <Check size={18} aria-hidden="true" />
          <span>{toast}</span>
        </div>
      )}
      {error !== "" && (
        <div className="page-notice page-error" role="alert">
          <span>{error}</span>
          <button type="button" className="page-icon-button" aria-label="Đóng thông báo lỗi" onClick={onCloseError}>
            <X size={16} />
          </button>
        </div>
      )}
    </div>
  );
}
