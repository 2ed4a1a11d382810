import { Check } from "lucide-react";
import "../dialog/dialog.css";

interface Props {
  success: string;
  error: string;
  onClearSuccess: () => void;
  onClearError: () => void;
}

export function Toasts({ success, error, onClearSuccess, onClearError }: Props) {
  return (
    <div className="notice-stack app-global-toasts">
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
