import { useEffect, useRef, type KeyboardEvent } from "react";
import { CircleHelp, Command, X } from "lucide-react";
import { helpGroups, type RegistryEntry } from "./registry";
import { ShortcutKey } from "./ShortcutKey";
import { useFocusTrap } from "./useFocusTrap";

interface Props {
  entries: readonly RegistryEntry[];
  /** Changes whenever the registry does, so the list follows it while open. */
  registryVersion: number;
  contextLabel: string;
  onClose: () => void;
}

const LINE_PX = 40;

/**
 * The list is taller than its box; the focus sits on the close button, so
 * the keys that scroll a page scroll the list from anywhere in the dialog.
 * Space scrolls nothing and presses nothing: it never closes the help.
 */
function scrollList(list: HTMLElement, event: KeyboardEvent<HTMLElement>) {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const page = Math.max(LINE_PX, list.clientHeight - LINE_PX);
  const end = list.scrollHeight - list.clientHeight;
  const targets: Record<string, number> = {
    ArrowDown: list.scrollTop + LINE_PX,
    ArrowUp: list.scrollTop - LINE_PX,
    PageDown: list.scrollTop + page,
    PageUp: list.scrollTop - page,
    Home: 0,
    End: end,
  };
  if (event.key === " ") {
    event.preventDefault();
    return;
  }
  if (!(event.key in targets)) return;
  event.preventDefault();
  list.scrollTo({ top: Math.min(end, Math.max(0, targets[event.key])), behavior: "instant" });
}

export function ShortcutHelpDialog({ entries, contextLabel, onClose }: Props) {
  const closeButton = useRef<HTMLButtonElement>(null);
  const dialog = useRef<HTMLElement>(null);
  const list = useRef<HTMLDivElement>(null);
  // Like the close confirmation, the help owns the keyboard: the focus stays
  // inside, so no key reaches the page behind it (the provider runs only the
  // help's own Esc and F1 meanwhile).
  useFocusTrap(dialog);
  useEffect(() => closeButton.current?.focus(), []);
  const groups = helpGroups(entries, contextLabel);
  return (
    <div
      className="shortcut-help-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <section
        ref={dialog}
        className="shortcut-help-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="shortcut-help-title"
        tabIndex={-1}
        onKeyDown={(event) => list.current && scrollList(list.current, event)}
      >
        <header className="shortcut-help-header">
          <span className="shortcut-help-icon" aria-hidden="true">
            <Command size={22} />
          </span>
          <div>
            <small>PHÍM TẮT THEO NGỮ CẢNH</small>
            <h2 id="shortcut-help-title">{contextLabel}</h2>
            <p>Chỉ các phím đang dùng được trên màn hình này được hiển thị.</p>
          </div>
          <button ref={closeButton} type="button" className="shortcut-help-close" aria-label="Đóng hướng dẫn phím tắt" onClick={onClose}>
            <X size={20} />
          </button>
        </header>
        <div ref={list} className="shortcut-help-content">
          {groups.map((group) => (
            <div className="shortcut-help-group" key={group.section}>
              <h3>{group.section}</h3>
              {group.entries.map((entry) => (
                <div className="shortcut-help-row" key={`${entry.registrationId}:${entry.definition.id}`}>
                  <span>{entry.definition.label}</span>
                  <span className="shortcut-help-keys">
                    {entry.writtenKeys.map((key) => (
                      <ShortcutKey key={key} shortcut={key} />
                    ))}
                  </span>
                </div>
              ))}
            </div>
          ))}
        </div>
        <footer className="shortcut-help-footer">
          <CircleHelp size={18} aria-hidden="true" />
          <span>Trong ô nhập liệu, ứng dụng ưu tiên nội dung bạn đang gõ.</span>
          <ShortcutKey shortcut="Esc" />
        </footer>
      </section>
    </div>
  );
}
