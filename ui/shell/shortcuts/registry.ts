// Which one shortcut runs for a key press: pure rules over the registry, so
// they can be checked without a page around them.
import { normalizeShortcut } from "./keys";

export interface ShortcutDefinition {
  id: string;
  keys: string | string[];
  label: string;
  section?: string;
  handler: (event: KeyboardEvent) => unknown;
  enabled?: boolean;
  allowInEditable?: boolean;
  allowInDialog?: boolean;
  priority?: number;
  showInHelp?: boolean;
  showWhenDisabled?: boolean;
  allowRepeat?: boolean;
  preventDefault?: boolean;
  when?: (event: KeyboardEvent) => boolean;
  /**
   * A dialog that owns the keyboard (it carries `data-shortcut-owner`) lets
   * only the shortcuts of the same owner run while it is open, so a key meant
   * for it can never reach a dialog of the page underneath.
   */
  owner?: string;
  /**
   * A shortcut of the whole interface rather than of the page shown (the
   * shell's): the help lists its group after the page's own.
   */
  global?: boolean;
}

export interface RegistryEntry {
  definition: ShortcutDefinition;
  registrationId: number;
  /** Keys as written at registration, for the help. */
  writtenKeys: string[];
  /** The same keys in canonical form, for matching. */
  canonicalKeys: string[];
}

export function makeEntries(definitions: ShortcutDefinition[], registrationId: number): RegistryEntry[] {
  return definitions.map((definition) => {
    const writtenKeys = Array.isArray(definition.keys) ? definition.keys : [definition.keys];
    return { definition, registrationId, writtenKeys, canonicalKeys: writtenKeys.map(normalizeShortcut) };
  });
}

export interface PressContext {
  combination: string;
  inEditable: boolean;
  dialogOpen: boolean;
  /** The owner of the open dialog that owns the keyboard, if any. */
  keyboardOwner?: string | null;
  event: KeyboardEvent;
}

export function findCandidate(entries: readonly RegistryEntry[], press: PressContext): RegistryEntry | undefined {
  const matches = entries.filter((entry) => {
    const d = entry.definition;
    if (d.enabled === false) return false;
    if (!entry.canonicalKeys.includes(press.combination)) return false;
    if (press.inEditable && !d.allowInEditable) return false;
    if (press.dialogOpen && !d.allowInDialog) return false;
    if (press.keyboardOwner && d.owner !== press.keyboardOwner) return false;
    if (d.when && !d.when(press.event)) return false;
    return true;
  });
  matches.sort(
    (a, b) =>
      (b.definition.priority ?? 0) - (a.definition.priority ?? 0) || b.registrationId - a.registrationId,
  );
  return matches[0];
}

const ALWAYS_RESERVED = new Set(["ctrl+r", "ctrl+shift+r", "ctrl+shift+i", "f12"]);

/** Reload and developer keys never act; F5 only when a page bound it. */
export function isReservedKey(combination: string, hasCandidate: boolean): boolean {
  return ALWAYS_RESERVED.has(combination) || (combination === "f5" && !hasCandidate);
}

/** True when the nearest element declaring local keys handles this combination itself. */
export function isLocalKey(target: EventTarget | null, combination: string): boolean {
  if (!(target instanceof Element)) return false;
  const scope = target.closest("[data-local-shortcuts]");
  if (!scope) return false;
  const keys = (scope.getAttribute("data-local-shortcuts") ?? "").split(/\s+/).filter(Boolean);
  return keys.map(normalizeShortcut).includes(combination);
}

// Inputs that take no typing: a key pressed on one is never text for it, so
// a page's keys act there (a click on a check box leaves the focus on it).
const UNTYPED_INPUTS = new Set(["checkbox", "radio", "button", "submit", "reset"]);

export function isEditableElement(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLInputElement) return !UNTYPED_INPUTS.has(target.type);
  return target.tagName === "TEXTAREA" || target.tagName === "SELECT";
}

const MODAL_SELECTOR = '[role="dialog"][aria-modal="true"], [role="alertdialog"][aria-modal="true"]';

export function isModalDialogOpen(doc: Document = document): boolean {
  return doc.querySelector(MODAL_SELECTOR) !== null;
}

export function keyboardOwnerOf(doc: Document = document): string | null {
  for (const element of doc.querySelectorAll("[data-shortcut-owner]")) {
    if (element.matches(MODAL_SELECTOR)) return element.getAttribute("data-shortcut-owner");
  }
  return null;
}

export interface HelpGroup {
  section: string;
  entries: RegistryEntry[];
}

/**
 * The help lists exactly what is in force, grouped by section in registry
 * order, the page's own groups before those of the whole interface: what the
 * screen shown can do comes first.
 */
export function helpGroups(entries: readonly RegistryEntry[], contextLabel: string): HelpGroup[] {
  const groups: (HelpGroup & { global: boolean })[] = [];
  for (const entry of entries) {
    const d = entry.definition;
    if (d.showInHelp === false) continue;
    if (d.enabled === false && !d.showWhenDisabled) continue;
    const section = d.section ?? contextLabel;
    let group = groups.find((g) => g.section === section);
    if (!group) {
      group = { section, entries: [], global: true };
      groups.push(group);
    }
    if (!d.global) group.global = false;
    if (group.entries.some((e) => e.definition.id === d.id)) continue;
    group.entries.push(entry);
  }
  return [...groups.filter((g) => !g.global), ...groups.filter((g) => g.global)].map(({ section, entries: listed }) => ({ section, entries: listed }));
}
