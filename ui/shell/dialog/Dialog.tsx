// The page's modal dialog: a dark backdrop, a frame whose header carries the
// title and the "Đóng" button, and the modal marks the shortcut system reads.
// The focus stays inside it while it is open; its keys are the page's
// shortcuts (allowed in dialogs), and its own Enter where it submits on it.
import { useEffect, useId, useRef, type FormEvent, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { X } from "lucide-react";
import { useShortcuts } from "../shortcuts/ShortcutProvider";
import type { ShortcutDefinition } from "../shortcuts/registry";
import { useFocusTrap } from "../shortcuts/useFocusTrap";
import "./dialog.css";

/**
 * How the frame lays out its parts:
 * "plain"    one padded frame, the content flows under the header;
 * "sections" header, `.dialog-body` and `.dialog-actions` pad themselves;
 * "ruled"    a header ruled off from a `.dialog-body` below it.
 */
export type DialogLayout = "plain" | "sections" | "ruled";

/** The Enter shortcut of a dialog that submits on Enter anywhere, as the help lists it. */
export type EnterShortcut = Pick<ShortcutDefinition, "id" | "label" | "section" | "enabled">;

interface Props {
  /** The frame's id; the title's id is `${id}-title`. */
  id?: string;
  title: ReactNode;
  /** A small line above the title. */
  eyebrow?: ReactNode;
  /** A line under the title. */
  description?: ReactNode;
  /** A symbol in a tinted square before the title. */
  icon?: ReactNode;
  role?: "dialog" | "alertdialog";
  layout?: DialogLayout;
  tone?: "danger" | "warning";
  className?: string;
  /**
   * The element focused when the dialog opens (a selector inside it). Left
   * out, the frame takes the focus unless a control inside already took it.
   */
  initialFocus?: string;
  /** A mouse press on the backdrop itself; left out where only buttons close the dialog. */
  onBackdrop?: () => void;
  /** Shows the close button labelled `closeLabel` ("Đóng"). */
  onClose?: () => void;
  closeLabel?: string;
  closeDisabled?: boolean;
  /** Makes the frame a form: Enter in a field submits it. */
  onSubmit?: () => void;
  /**
   * With onSubmit: while enabled, Enter anywhere in the frame submits it, in
   * a text area and on a button too; Shift+Enter still starts a new line, a
   * held Enter submits once. A shortcut of its own, so the help lists it;
   * disabled, Enter is the focused field's again.
   */
  enterShortcut?: EnterShortcut;
  onKeyDown?: (event: KeyboardEvent<HTMLElement>) => void;
  testId?: string;
  children: ReactNode;
}

const CLOSE_ICON_SIZE: Record<DialogLayout, number> = { plain: 16, sections: 18, ruled: 18 };

// Above the page's own Enter (opening a row, say), in fields and over the
// page alike; a composed text's Enter is the input method's.
function EnterSubmits({ shortcut, frame }: { shortcut: EnterShortcut; frame: RefObject<HTMLFormElement | null> }) {
  useShortcuts([
    {
      ...shortcut,
      keys: "Enter",
      allowInEditable: true,
      allowInDialog: true,
      priority: 200,
      when: (event) => !event.isComposing,
      handler: () => frame.current?.requestSubmit(),
    },
  ]);
  return null;
}

export function Dialog(props: Props) {
  const { layout = "plain", initialFocus, onBackdrop, onClose, onSubmit, enterShortcut } = props;
  const frame = useRef<HTMLElement & HTMLFormElement>(null);
  const generatedId = useId();
  const titleId = `${props.id ?? generatedId}-title`;
  useFocusTrap(frame);
  useEffect(() => {
    const root = frame.current;
    if (!root) return;
    const target = initialFocus ? root.querySelector<HTMLElement>(initialFocus) : null;
    if (target) target.focus();
    else if (initialFocus || !root.contains(document.activeElement)) root.focus();
  }, [initialFocus]);

  const frameProps = {
    id: props.id,
    className: ["dialog", `dialog--${layout}`, props.tone && `dialog--${props.tone}`, props.className].filter(Boolean).join(" "),
    role: props.role ?? "dialog",
    "aria-modal": true,
    "aria-labelledby": titleId,
    "data-testid": props.testId,
    tabIndex: -1,
    onKeyDown: props.onKeyDown,
  } as const;
  const content = (
    <>
      <header className="dialog-header">
        {props.icon && (
          <span className="dialog-icon" aria-hidden="true">
            {props.icon}
          </span>
        )}
        <div className="dialog-heading">
          {props.eyebrow && <span className="dialog-eyebrow">{props.eyebrow}</span>}
          <h2 id={titleId}>{props.title}</h2>
          {props.description && <p>{props.description}</p>}
        </div>
        {onClose && (
          <button
            type="button"
            className="dialog-close"
            aria-label={props.closeLabel ?? "Đóng"}
            title={layout === "ruled" ? (props.closeLabel ?? "Đóng") : undefined}
            disabled={props.closeDisabled}
            onClick={onClose}
          >
            <X size={CLOSE_ICON_SIZE[layout]} aria-hidden="true" />
          </button>
        )}
      </header>
      {props.children}
    </>
  );

  return (
    <div
      className="dialog-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onBackdrop?.();
      }}
    >
      {onSubmit ? (
        <form
          ref={frame}
          {...frameProps}
          noValidate
          onSubmit={(event: FormEvent) => {
            event.preventDefault();
            onSubmit();
          }}
        >
          {enterShortcut && <EnterSubmits shortcut={enterShortcut} frame={frame} />}
          {content}
        </form>
      ) : (
        <section ref={frame} {...frameProps}>
          {content}
        </section>
      )}
    </div>
  );
}
