// One provider decides, for every key press in the window, which single
// shortcut runs. It listens in the capture phase so it sees each press before
// the focused element; it only ever cancels default actions, never stops a
// press from travelling on, with one exception: the Enter or Tab that ends a
// scanner's burst (scanBurst.ts) which a page takes as a scan. It is the
// page's one entry for keys: what else follows the keys (useKeyEntry) hears
// each press after the provider has decided about it.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { shortcutFromEvent } from "./keys";
import {
  findCandidate,
  isEditableElement,
  isLocalKey,
  isModalDialogOpen,
  isReservedKey,
  keyboardOwnerOf,
  makeEntries,
  type RegistryEntry,
  type ShortcutDefinition,
} from "./registry";
import { ShortcutHelpDialog } from "./ShortcutHelpDialog";
import { COMPOSED, SCAN_MIN_LENGTH, ScanBurst, insertedText, type BurstStart, type Scan } from "./scanBurst";

/** A key press as the provider decided it: `taken` when a shortcut or a scan consumed it. */
export interface KeyEntry {
  event: KeyboardEvent;
  combination: string;
  taken: boolean;
}

/** A scan recognised at its Enter or Tab; `target` holds the keys at that moment. */
export interface PageScan extends Scan<EventTarget | null> {
  target: EventTarget | null;
  /**
   * Puts back, through the field's own input event, the text the field that
   * had the keys held before the burst's first character. Call it before
   * acting on the scan; calling it again does nothing.
   */
  restore: () => void;
}

/**
 * What the page does with a scan: "taken" (it acted, its Enter or Tab goes no
 * further), "later" (a dialog is in the way: offered again once the page
 * changes), "pass" (the keys go on as typed).
 */
export type ScanAnswer = "taken" | "later" | "pass";
export type ScanHandler = (scan: PageScan) => ScanAnswer;

interface ShortcutContextValue {
  /** `place` orders the help: a hook keeps its first place when it registers again. */
  register: (definitions: ShortcutDefinition[], place: number) => () => void;
  setContextLabel: (label: string) => void;
  openHelp: () => void;
  listen: (listener: (press: KeyEntry) => void) => () => void;
  handleScans: (handler: ScanHandler) => () => void;
}

function textOf(target: EventTarget | null): string | null {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement ? target.value : null;
}

/** Sets a field's text as typing does: the field's own input handling takes it. */
function writeText(field: HTMLInputElement | HTMLTextAreaElement, text: string) {
  if (field.value === text) return;
  const prototype = field instanceof HTMLInputElement ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(field, text);
  field.dispatchEvent(new Event("input", { bubbles: true }));
}

export function restoreStart(start: BurstStart<EventTarget | null>) {
  const { target, value } = start;
  if (value !== null && (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) && target.isConnected) writeText(target, value);
}

export { writeText as writeFieldText };

const ShortcutContext = createContext<ShortcutContextValue | null>(null);

export function ShortcutProvider({ children }: { children: ReactNode }) {
  const registry = useRef<RegistryEntry[]>([]);
  const nextRegistrationId = useRef(1);
  const places = useRef(new Map<number, number>());
  const busy = useRef(new Set<string>());
  const [registryVersion, setRegistryVersion] = useState(0);
  const [contextLabel, setContextLabel] = useState("Ứng dụng");
  const [helpOpen, setHelpOpen] = useState(false);
  const helpOpenRef = useRef(false);
  helpOpenRef.current = helpOpen;

  const register = useCallback((definitions: ShortcutDefinition[], place: number) => {
    const registrationId = nextRegistrationId.current++;
    const entries = makeEntries(definitions, registrationId);
    const at = registry.current.findIndex((entry) => (places.current.get(entry.registrationId) ?? 0) > place);
    const end = at < 0 ? registry.current.length : at;
    places.current.set(registrationId, place);
    registry.current = [...registry.current.slice(0, end), ...entries, ...registry.current.slice(end)];
    setRegistryVersion((v) => v + 1);
    return () => {
      registry.current = registry.current.filter((entry) => entry.registrationId !== registrationId);
      places.current.delete(registrationId);
      setRegistryVersion((v) => v + 1);
    };
  }, []);

  const openHelp = useCallback(() => setHelpOpen(true), []);
  const closeHelp = useCallback(() => setHelpOpen(false), []);

  const listeners = useRef(new Set<(press: KeyEntry) => void>());
  const listen = useCallback((listener: (press: KeyEntry) => void) => {
    listeners.current.add(listener);
    return () => void listeners.current.delete(listener);
  }, []);
  const scanHandlers = useRef<ScanHandler[]>([]);
  const handleScans = useCallback((handler: ScanHandler) => {
    scanHandlers.current = [...scanHandlers.current, handler];
    return () => void (scanHandlers.current = scanHandlers.current.filter((h) => h !== handler));
  }, []);
  // Scans a dialog held back, in order, offered again whenever the page changes.
  const heldScans = useRef<PageScan[]>([]);
  const heldWatch = useRef<MutationObserver | null>(null);

  useEffect(() => {
    const burst = new ScanBurst<EventTarget | null>();
    const blocked = () => helpOpenRef.current || keyboardOwnerOf(document) !== null;
    const offerHeld = () => {
      while (heldScans.current.length > 0 && !blocked()) {
        const handler = scanHandlers.current.at(-1);
        const answer = handler ? handler(heldScans.current[0]) : "pass";
        if (answer === "later") return;
        heldScans.current.shift();
      }
      if (heldScans.current.length === 0) {
        heldWatch.current?.disconnect();
        heldWatch.current = null;
      }
    };
    const hold = (scan: PageScan) => {
      heldScans.current.push({ ...scan, restore: () => undefined });
      if (!heldWatch.current) {
        // Watched only while a scan waits: a dialog closing changes the page.
        heldWatch.current = new MutationObserver(() => queueMicrotask(offerHeld));
        heldWatch.current.observe(document.body, { childList: true, subtree: true });
      }
    };
    /**
     * A scan an input method composed: its code is what it typed into its
     * field (ibus adds a key of its own before the Enter that commits).
     */
    const composedScan = (scan: Scan<EventTarget | null>) => {
      const { target, value } = scan.start;
      const now = textOf(target);
      const code = value === null || now === null ? "" : insertedText(value, now);
      return code.length >= SCAN_MIN_LENGTH && code.length <= scan.code.length && !code.includes(COMPOSED) ? { ...scan, code } : null;
    };
    /** True when the press ended a scan that the page took or held back. */
    function takeScan(event: KeyboardEvent): boolean {
      const found = burst.press(event, () => ({ target: event.target, value: textOf(event.target) }));
      const handler = scanHandlers.current.at(-1);
      if (!found || !handler) return false;
      const scan = found.code.includes(COMPOSED) ? composedScan(found) : found;
      if (!scan) return false;
      let restored = false;
      const pageScan: PageScan = {
        ...scan,
        target: event.target,
        restore: () => {
          if (restored) return;
          restored = true;
          restoreStart(scan.start);
        },
      };
      // The help and the close confirmation own the keyboard: the scan waits for them.
      const answer = blocked() || heldScans.current.length > 0 ? "later" : handler(pageScan);
      if (answer === "pass") return false;
      event.preventDefault();
      event.stopPropagation();
      if (answer === "later") {
        pageScan.restore();
        hold(pageScan);
      }
      return true;
    }

    function onKeyDown(event: KeyboardEvent) {
      const combination = shortcutFromEvent(event);
      const taken = takeScan(event);
      if (!taken) decide(event, combination);
      for (const listener of listeners.current) listener({ event, combination, taken: taken || event.defaultPrevented });
    }

    function decide(event: KeyboardEvent, combination: string) {
      // Most presses are typing that no shortcut is bound to: the document is
      // searched for open dialogs only when a shortcut could run.
      const bound = registry.current.filter((entry) => entry.canonicalKeys.includes(combination));
      const keyboardOwner = helpOpenRef.current || combination === "f1" || bound.length > 0 ? keyboardOwnerOf(document) : null;
      // The help owns the keyboard unless a dialog opened over it (the close
      // confirmation on a close request) owns it in turn.
      if (helpOpenRef.current && !keyboardOwner) {
        if (combination === "escape" || combination === "f1") {
          event.preventDefault();
          setHelpOpen(false);
        }
        return;
      }
      if (combination === "f1") {
        event.preventDefault();
        // A dialog that owns the keyboard keeps it: no help underneath it.
        if (!keyboardOwner) setHelpOpen(true);
        return;
      }
      if (isLocalKey(event.target, combination)) return;
      const candidate = bound.length === 0 ? undefined : findCandidate(bound, {
        combination,
        inEditable: isEditableElement(event.target),
        dialogOpen: isModalDialogOpen(document),
        keyboardOwner,
        event,
      });
      if (isReservedKey(combination, candidate !== undefined)) {
        event.preventDefault();
        return;
      }
      if (!candidate) return;
      const d = candidate.definition;
      if (d.preventDefault !== false) event.preventDefault();
      if (event.repeat && !d.allowRepeat) return;
      const mark = `${candidate.registrationId}:${d.id}`;
      if (busy.current.has(mark)) return;
      try {
        const result = d.handler(event);
        if (result instanceof Promise) {
          busy.current.add(mark);
          result
            .catch((error: unknown) => console.error(`Shortcut ${d.id} failed`, error))
            .finally(() => busy.current.delete(mark));
        }
      } catch (error) {
        console.error(`Shortcut ${d.id} failed`, error);
      }
    }
    window.addEventListener("keydown", onKeyDown, true);
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      heldWatch.current?.disconnect();
      heldWatch.current = null;
    };
  }, []);

  const value = useMemo(() => ({ register, setContextLabel, openHelp, listen, handleScans }), [register, openHelp, listen, handleScans]);

  return (
    <ShortcutContext.Provider value={value}>
      {children}
      {helpOpen && (
        <ShortcutHelpDialog
          entries={registry.current}
          registryVersion={registryVersion}
          contextLabel={contextLabel}
          onClose={closeHelp}
        />
      )}
    </ShortcutContext.Provider>
  );
}

function useProvider(hookName: string): ShortcutContextValue {
  const context = useContext(ShortcutContext);
  if (!context) throw new Error(`${hookName} must be used inside ShortcutProvider`);
  return context;
}

let nextPlace = 1;

/** JSON of the definitions without their functions: a change re-registers. */
function signatureOf(definitions: ShortcutDefinition[]): string {
  return JSON.stringify(definitions.map(({ handler: _handler, when: _when, ...rest }) => rest));
}

/**
 * Registers shortcuts while the calling component is mounted. Handlers and
 * conditions are always the latest ones passed, found by id, so a new closure
 * on every render costs no re-registration.
 */
export function useShortcuts(definitions: ShortcutDefinition[]): void {
  const { register } = useProvider("useShortcuts");
  // Taken in render order, so a page lists before the dialogs it holds, and
  // kept when a change of its definitions registers them again.
  const [place] = useState(() => nextPlace++);
  const latest = useRef(definitions);
  latest.current = definitions;
  const signature = signatureOf(definitions);
  useEffect(() => {
    const current = (id: string) => latest.current.find((d) => d.id === id);
    const stable = latest.current.map((d) => ({
      ...d,
      handler: (event: KeyboardEvent) => current(d.id)?.handler(event),
      when: d.when ? (event: KeyboardEvent) => current(d.id)?.when?.(event) ?? true : undefined,
    }));
    return register(stable, place);
    // The signature stands for the definitions; functions are read through `latest`.
  }, [register, signature, place]);
}

export function useShortcutContext(label: string): void {
  const { setContextLabel } = useProvider("useShortcutContext");
  useEffect(() => setContextLabel(label), [setContextLabel, label]);
}

export function useShortcutHelp(): () => void {
  return useProvider("useShortcutHelp").openHelp;
}

/** Calls `listener` on every key press, once the shortcuts and the scans have decided about it. */
export function useKeyEntry(listener: (press: KeyEntry) => void, enabled = true): void {
  const { listen } = useProvider("useKeyEntry");
  const latest = useRef(listener);
  latest.current = listener;
  useEffect(() => (enabled ? listen((press) => latest.current(press)) : undefined), [listen, enabled]);
}

/** Makes `handler` the one that takes scans while the caller is mounted (the newest one wins). */
export function useScanHandler(handler: ScanHandler): void {
  const { handleScans } = useProvider("useScanHandler");
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => handleScans((scan) => latest.current(scan)), [handleScans]);
}
