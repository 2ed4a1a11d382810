import type { ReactNode } from "react";
import { Dialog } from "../../shell/dialog/Dialog";

interface Props {
  id: string;
  title: string;
  text: ReactNode;
  cancelText: string;
  confirmText: ReactNode;
  /** Which button has the focus when the dialog opens. */
  focus: "cancel" | "confirm";
  danger?: boolean;
  busy?: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

/** A short question with two answers; Enter presses the focused one. */
export function ConfirmDialog(props: Props) {
  return (
    <Dialog
      id={props.id}
      role="alertdialog"
      className="sales-dialog sales-confirm"
      title={props.title}
      initialFocus={props.focus === "cancel" ? ".sales-confirm-cancel" : ".sales-confirm-ok"}
      onSubmit={props.focus === "confirm" ? props.onConfirm : undefined}
    >
      <p className="sales-confirm-text">{props.text}</p>
      <footer className="sales-dialog-actions">
        <button type="button" className="sales-confirm-cancel" onClick={props.onCancel}>
          {props.cancelText}
        </button>
        <button
          type={props.focus === "confirm" ? "submit" : "button"}
          className={props.danger ? "danger sales-confirm-ok" : "primary sales-confirm-ok"}
          disabled={props.busy}
          onClick={props.focus === "confirm" ? undefined : props.onConfirm}
        >
          {props.confirmText}
        </button>
      </footer>
    </Dialog>
  );
}
