import { shortcutLabel } from "./keys";

export function ShortcutKey({ shortcut, className }: { shortcut: string; className?: string }) {
  return <kbd className={className ? `shortcut-kbd ${className}` : "shortcut-kbd"}>{shortcutLabel(shortcut)}</kbd>;
}
