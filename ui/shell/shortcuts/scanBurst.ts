// A barcode scanner is a keyboard that types a whole code in one burst and
// ends it with Enter or Tab; a person never types that fast. The rule, over
// each key's event time (`KeyboardEvent.timeStamp`, which in this web view is
// the time the X server stamped on the key, so a loaded page that gets the
// keys late still sees the scanner's rhythm; docs/decisions/0013):
// - at least SCAN_MIN_LENGTH printable characters (or keys an input method
//   took, whose text is then read from the field they went into),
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
 * Stands for a character an input method took: its key comes as "Process"
 * or "Unidentified" (keyCode 229) and, with ibus, no physical key either;
 * its text reaches the field as a composition.
 */
export const COMPOSED = "\uFFFD";

/**
 * The character a key press types, COMPOSED when an input method took it,
 * or null. The physical key names the character when the browser gives it.
 */
export function scanCharacter(press: Pick<BurstKey, "key" | "code" | "ctrlKey" | "altKey" | "metaKey">): string | null {
  if (press.ctrlKey || press.altKey || press.metaKey) return null;
  const taken = press.key === "Process" || press.key === "Unidentified";
  const key = keyOfEvent({ key: taken ? "Unidentified" : press.key, code: press.code });
  if (key.length === 1) return key === " " ? null : key;
  return taken && (press.code === undefined || press.code === "" || press.code === "Unidentified") ? COMPOSED : null;
}

/**
 * The text typed into a field that held `before` and now holds `after`:
 * what stands between their common start and their common end.
 */
export function insertedText(before: string, after: string): string {
  let start = 0;
  while (start < before.length && start < after.length && before[start] === after[start]) start++;
  let end = 0;
  while (end < before.length - start && end < after.length - start && before[before.length - 1 - end] === after[after.length - 1 - end]) end++;
  return after.slice(start, after.length - end);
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
    // An input method hands its keys on in its own order: an Enter can carry a
    // time a few ms before the last character's.
    const gap = Math.abs(key.timeStamp - this.last);
    const character = key.repeat ? null : scanCharacter(key);
    if (character !== null) {
      if (this.characters === "" || gap > SCAN_MAX_GAP_MS) {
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
      ends && this.start && this.characters.length >= SCAN_MIN_LENGTH && gap <= SCAN_MAX_GAP_MS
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
