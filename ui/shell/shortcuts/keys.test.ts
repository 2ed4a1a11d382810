import { describe, expect, it } from "vitest";
import { keyOfEvent, normalizeShortcut, shortcutFromEvent, shortcutLabel } from "./keys";

describe("normalizeShortcut", () => {
  it.each([
    ["Ctrl+Shift+B", "ctrl+shift+b"], ["shift+ctrl+b", "ctrl+shift+b"], ["Esc", "escape"], ["Ctrl+,", "ctrl+,"],
    ["-", "-"], ["+", "+"], ["Return", "enter"], ["Meta+Alt+Del", "alt+meta+delete"], ["Up", "arrowup"],
    ["Spacebar", "space"], ["Ctrl+Shift", "ctrl+shift"], [" F1 ", "f1"], ["Ctrl+K+J", "ctrl+k"],
  ])("%j is %j", (text, canonical) => {
    expect(normalizeShortcut(text)).toBe(canonical);
  });
});

type Mods = Partial<Record<"ctrlKey" | "altKey" | "shiftKey" | "metaKey", boolean>> & { code?: string };
const press = (key: string, mods: Mods = {}) => ({
  key, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods,
});

describe("shortcutFromEvent", () => {
  it.each([
    [press("B", { ctrlKey: true, shiftKey: true }), "ctrl+shift+b"],
    [press("+", { shiftKey: true }), "+"],
    [press("+"), "+"],
    [press("Tab", { shiftKey: true }), "shift+tab"],
    [press(" "), "space"],
    [press("Control", { ctrlKey: true }), "ctrl"],
    [press("F4", { altKey: true }), "alt+f4"],
    [press("Escape"), "escape"],
    [press(",", { ctrlKey: true }), "ctrl+,"],
    // A real keyboard under X: Shift+Tab is ISO_Left_Tab, which the web view cannot name.
    [press("Unidentified", { code: "Tab", shiftKey: true }), "shift+tab"],
    [press("Unidentified", { code: "Tab", ctrlKey: true, shiftKey: true }), "ctrl+shift+tab"],
    [press("Tab", { code: "Tab", ctrlKey: true }), "ctrl+tab"],
  ])("%j gives %j", (event, combination) => {
    expect(shortcutFromEvent(event)).toBe(combination);
  });
});

describe("keyOfEvent", () => {
  it.each([
    ["Tab", "Tab", "Tab"], ["Unidentified", "Tab", "Tab"], ["", "Tab", "Tab"], ["Unidentified", "F5", "F5"],
    ["Unidentified", "NumpadEnter", "Enter"], ["Unidentified", "KeyB", "b"], ["Unidentified", "Digit3", "3"],
    ["Unidentified", "Space", " "], ["Unidentified", "ArrowUp", "ArrowUp"], ["Unidentified", "Escape", "Escape"],
    // A value the browser did give wins over the physical key (another layout).
    ["q", "KeyA", "q"], ["Unidentified", "IntlBackslash", "Unidentified"], ["Unidentified", undefined, "Unidentified"],
  ])("key %j with code %j is %j", (key, code, expected) => {
    expect(keyOfEvent({ key, code })).toBe(expected);
  });
});

describe("shortcutLabel", () => {
  it.each([
    ["Ctrl+Shift+B", "Ctrl + Shift + B"], ["ArrowDown", "↓"], ["Escape", "Esc"], ["Esc", "Esc"], ["+", "+"],
    ["-", "-"], ["Ctrl+ArrowUp", "Ctrl + ↑"], ["F1", "F1"],
  ])("%j is shown %j", (text, label) => {
    expect(shortcutLabel(text)).toBe(label);
  });
});
