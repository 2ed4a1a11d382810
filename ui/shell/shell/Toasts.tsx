import { Check } from "lucide-react";

interface Props {
  success: string;
  error: string;
  onClearSuccess: () => void;
  onClearError: () => void;
}

export function Toasts({ success, error, onClearSuccess, onClearError }: Props) {
  return (
    <div className="app-global-toasts">
      {success !== "" && (
        <div className="app-global-toast" role="status">
          <Check size={18} aria-hidden="true" />
          <span>{success}</span>
          <button type="button" aria-label="Đóng" onClick={onClearSuccess}>
            ×
          </button>
        </div>
      )}
      {error !== "" && (
        <div className="app-global-toast error" role="alert">
          <span>{error}</span>
          <button type="button" aria-label="Đóng" onClick={onClearError}>
            ×
          </button>
        </div>
      )}
    </div>
  );
}
