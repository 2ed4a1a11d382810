// A barcode scanner is a keyboard that types a whole code in one burst and
// ends it with Enter or Tab; a person never types that fast. The rule, over
// each key's event time (`KeyboardEvent.timeStamp`, which in this web view is
// the time the X server stamped on the key, so a loaded page that gets the
// keys late still sees the scanner's rhythm; docs/decisions/0013):
// - at least SCAN_MIN_LENGTH printable characters,
// - each one at most SCAN_MAX_GAP_MS after the one before,
// - then Enter or Tab, at most SCAN_MAX_GAP_MS after the last character.
// Scanners type a character every 0–15 ms; a person's fastest keys come 40 ms
// apart or slower. The shell's filter of the native print dialog uses the
// same numbers.
import { keyOfEvent } from "./keys";

export const SCAN_MIN_LENGTH = 8;
export const SCAN_MAX_GAP_MS = 25;

/** What the rule reads of a key press. */
export interface BurstKey {
  key: string;
  code?: string;
  timeStamp: number;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  shiftKey?: boolean;
  repeat?: boolean;
}

const MODIFIER_KEYS = new Set(["Shift", "CapsLock", "Control", "Alt", "AltGraph", "Meta", "NumLock"]);

/**
 * The character a key press types, or null. An input method that composes
 * takes the key as "Process" (keyCode 229); the physical key still names
 * the character a scanner sent.
 */
export function scanCharacter(press: Pick<BurstKey, "key" | "code" | "ctrlKey" | "altKey" | "metaKey">): string | null {
  if (press.ctrlKey || press.altKey || press.metaKey) return null;
  const key = press.key === "Process" ? keyOfEvent({ key: "Unidentified", code: press.code }) : keyOfEvent(press);
  if (key.length !== 1 || key === " ") return null;
  return key;
}

/** Where the burst began: the element that had the keys and the text it held before the first character. */
export interface BurstStart<T> {
  target: T;
  value: string | null;
}

export interface Scan<T> {
  code: string;
  ending: "enter" | "tab";
  start: BurstStart<T>;
}

/**
 * Follows the keys one by one. `press` gives a scan on the key that ends one
 * (its Enter or Tab), else null; `startOf` says where the burst under way
 * began (`remember` is asked only on a burst's first character).
 */
export class ScanBurst<T> {
  private characters = "";
  private last = -Infinity;
  private start: BurstStart<T> | null = null;

  press(key: BurstKey, remember: () => BurstStart<T>): Scan<T> | null {
    if (MODIFIER_KEYS.has(key.key)) return null;
    const gap = key.timeStamp - this.last;
    const character = key.repeat ? null : scanCharacter(key);
    if (character !== null) {
      if (this.characters === "" || gap > SCAN_MAX_GAP_MS || gap < 0) {
        this.characters = "";
        this.start = remember();
      }
      this.characters += character;
      this.last = key.timeStamp;
      return null;
    }
    const name = keyOfEvent(key);
    const ends = !key.repeat && !key.ctrlKey && !key.altKey && !key.metaKey && (name === "Enter" || (name === "Tab" && !key.shiftKey));
    const scan =
      ends && this.start && this.characters.length >= SCAN_MIN_LENGTH && gap >= 0 && gap <= SCAN_MAX_GAP_MS
        ? { code: this.characters, ending: name === "Enter" ? ("enter" as const) : ("tab" as const), start: this.start }
        : null;
    this.reset();
    return scan;
  }

  reset() {
    this.characters = "";
    this.last = -Infinity;
    this.start = null;
  }
}
