import { Check } from "lucide-react";
import "../dialog/dialog.css";

interface Props {
  success: string;
  error: string;
  onClearSuccess: () => void;
  onClearError: () => void;
  /** Receives the element the pages' toasts are drawn into, above the shell's own. */
  pageToasts: (place: HTMLElement | null) => void;
}

export function Toasts({ success, error, onClearSuccess, onClearError, pageToasts }: Props) {
  return (
    <div className="notice-stack app-global-toasts">
      <div className="app-page-toasts" ref={pageToasts} />
      {success !== "" && (
        <div className="notice app-global-toast" role="status">
          <Check size={18} aria-hidden="true" />
          <span>{success}</span>
          <button type="button" aria-label="Đóng" onClick={onClearSuccess}>
            ×
          </button>
        </div>
      )}
      {error !== "" && (
        <div className="notice notice--error app-global-toast error" role="alert">
          <span>{error}</span>
          <button type="button" aria-label="Đóng" onClick={onClearError}>
            ×
          </button>
        </div>
      )}
    </div>
  );
}
