// Key names and combination texts. A shortcut is matched in one canonical
// text form ("ctrl+shift+b") so that the way a page wrote it never matters.

const KEY_ALIASES: Record<string, string> = {
  esc: "escape",
  return: "enter",
  del: "delete",
  up: "arrowup",
  down: "arrowdown",
  left: "arrowleft",
  right: "arrowright",
  spacebar: "space",
};

const MODIFIERS = ["ctrl", "alt", "shift", "meta"] as const;
const MODIFIER_KEYS = new Set(["control", "alt", "shift", "meta"]);

/** The name of a key as the browser reports it (or as a page wrote it). */
export function normalizeKeyName(key: string): string {
  if (key === " ") return "space";
  const name = key.trim().toLowerCase();
  return KEY_ALIASES[name] ?? name;
}

/** Canonical form of a combination text such as "Shift+Ctrl+B". */
export function normalizeShortcut(text: string): string {
  if (text === "+") return "+";
  const parts = text.split("+").map(normalizeKeyName).filter((part) => part !== "");
  const modifiers = MODIFIERS.filter((modifier) => parts.includes(modifier));
  const key = parts.find((part) => !(MODIFIERS as readonly string[]).includes(part));
  return [...modifiers, ...(key === undefined ? [] : [key])].join("+");
}

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

/** The combination of one key press, in canonical form. */
export function shortcutFromEvent(event: KeyPress): string {
  const key = normalizeKeyName(event.key);
  const parts: string[] = [];
  if (event.ctrlKey) parts.push("ctrl");
  if (event.altKey) parts.push("alt");
  // The plus key needs Shift on many layouts; "+" means that key either way.
  if (event.shiftKey && key !== "+") parts.push("shift");
  if (event.metaKey) parts.push("meta");
  if (!MODIFIER_KEYS.has(key)) parts.push(key);
  return parts.join("+");
}

const LABEL_PARTS: Record<string, string> = {
  ArrowUp: "↑",
  ArrowDown: "↓",
  ArrowLeft: "←",
  ArrowRight: "→",
  Escape: "Esc",
  Delete: "Delete",
};

/** How a combination is shown to the user: "Ctrl+Shift+B" is "Ctrl + Shift + B". */
export function shortcutLabel(text: string): string {
  if (text === "+" || text === "-") return text;
  return text
    .split("+")
    .map((part) => LABEL_PARTS[part] ?? part)
    .join(" + ");
}
