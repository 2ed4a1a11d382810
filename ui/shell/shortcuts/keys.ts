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
  /** The physical key; the fallback when the key value is not known. */
  code?: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

// Physical keys whose key value is their code. X sends Shift+Tab as
// ISO_Left_Tab, which the web view reports as "Unidentified" with the code
// "Tab"; the code is then the only word for what the user pressed.
const NAMED_CODES = new Set([
  "Tab", "Enter", "Escape", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
  "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
]);

/**
 * The key value of a press as a page expects it: the browser's value, or,
 * when the browser could not name the key, the one its physical key gives.
 */
export function keyOfEvent(event: Pick<KeyPress, "key" | "code">): string {
  if (event.key !== "Unidentified" && event.key !== "") return event.key;
  const code = event.code ?? "";
  if (NAMED_CODES.has(code) || /^F\d{1,2}$/.test(code)) return code;
  if (code === "NumpadEnter") return "Enter";
  if (code === "Space") return " ";
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1].toLowerCase();
  const digit = /^(?:Digit|Numpad)(\d)$/.exec(code);
  if (digit) return digit[1];
  return event.key;
}

/** The combination of one key press, in canonical form. */
export function shortcutFromEvent(event: KeyPress): string {
  const key = normalizeKeyName(keyOfEvent(event));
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
