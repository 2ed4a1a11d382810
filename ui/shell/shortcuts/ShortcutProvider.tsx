// One provider decides, for every key press in the window, which single
// shortcut runs. It listens in the capture phase so it sees each press before
// the focused element; it only ever cancels default actions, never stops a
// press from travelling on.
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

interface ShortcutContextValue {
  /** `place` orders the help: a hook keeps its first place when it registers again. */
  register: (definitions: ShortcutDefinition[], place: number) => () => void;
  setContextLabel: (label: string) => void;
  openHelp: () => void;
}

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

  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      const combination = shortcutFromEvent(event);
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
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, []);

  const value = useMemo(() => ({ register, setContextLabel, openHelp }), [register, openHelp]);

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
