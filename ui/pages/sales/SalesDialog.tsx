import { useEffect, useRef, type FormEvent, type KeyboardEvent, type ReactNode } from "react";
import { X } from "lucide-react";

interface Props {
  id: string;
  title: ReactNode;
  description?: ReactNode;
  className?: string;
  role?: "dialog" | "alertdialog";
  /** The element focused when the dialog opens (a selector inside it). */
  initialFocus?: string;
  onClose?: () => void;
  closeLabel?: string;
  onSubmit?: () => void;
  onKeyDown?: (event: KeyboardEvent<HTMLElement>) => void;
  children: ReactNode;
}

/** A modal dialog of the Sales page: Tab stays inside it; Escape is the page's shortcut. */
export function SalesDialog(props: Props) {
  const dialog = useRef<HTMLFormElement>(null);
  const { initialFocus } = props;
  useEffect(() => {
    const target = initialFocus ? dialog.current?.querySelector<HTMLElement>(initialFocus) : null;
    (target ?? dialog.current)?.focus();
  }, [initialFocus]);

  function keepFocusInside(event: KeyboardEvent<HTMLElement>) {
    props.onKeyDown?.(event);
    if (event.key !== "Tab" || event.defaultPrevented) return;
    const focusable = Array.from(
      dialog.current?.querySelectorAll<HTMLElement>("button:not([disabled]), input:not([disabled]), textarea, select") ?? [],
    ).filter((element) => element.tabIndex >= 0);
    if (focusable.length === 0) return;
    const index = focusable.indexOf(document.activeElement as HTMLElement);
    const next = event.shiftKey ? (index <= 0 ? focusable.length - 1 : index - 1) : (index + 1) % focusable.length;
    event.preventDefault();
    focusable[next].focus();
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    props.onSubmit?.();
  }

  return (
    <div className="sales-dialog-backdrop" role="presentation">
      <form
        ref={dialog}
        id={props.id}
        className={["sales-dialog", props.className].filter(Boolean).join(" ")}
        role={props.role ?? "dialog"}
        aria-modal="true"
        aria-labelledby={`${props.id}-title`}
        tabIndex={-1}
        onKeyDown={keepFocusInside}
        onSubmit={submit}
      >
        <header className="sales-dialog-header">
          <div>
            <h2 id={`${props.id}-title`}>{props.title}</h2>
            {props.description && <p>{props.description}</p>}
          </div>
          {props.onClose && (
            <button type="button" className="sales-icon-button" aria-label={props.closeLabel ?? "Đóng"} onClick={props.onClose}>
              <X size={16} />
            </button>
          )}
        </header>
        {props.children}
      </form>
    </div>
  );
}
