import { AlertCircle, CheckCircle2, X } from "lucide-react";
import "./endOfDay.css";

export function Toast({ text, onClose }: { text: string; onClose: () => void }) {
  return (
    <div className="eod-toast" role="status">
      <CheckCircle2 size={18} aria-hidden="true" />
      <span>{text}</span>
      <button type="button" className="eod-icon-button" aria-label="Đóng" onClick={onClose}>
        <X size={16} />
      </button>
    </div>
  );
}

export function ErrorAlert({ text, onClose, closeLabel = "Đóng" }: { text: string; onClose: () => void; closeLabel?: string }) {
  return (
    <div className="eod-alert" role="alert">
      <AlertCircle size={18} aria-hidden="true" />
      <span>{text}</span>
      <button type="button" className="eod-button eod-button--small" onClick={onClose}>
        {closeLabel}
      </button>
    </div>
  );
}

export function Empty({ title, text }: { title: string; text: string }) {
  return (
    <div className="eod-empty">
      <strong>{title}</strong>
      <small>{text}</small>
    </div>
  );
}
