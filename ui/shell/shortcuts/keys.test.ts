import { describe, expect, it } from "vitest";
import { normalizeShortcut, shortcutFromEvent, shortcutLabel } from "./keys";

describe("normalizeShortcut", () => {
  it.each([
    ["Ctrl+Shift+B", "ctrl+shift+b"], ["shift+ctrl+b", "ctrl+shift+b"], ["Esc", "escape"], ["Ctrl+,", "ctrl+,"],
    ["-", "-"], ["+", "+"], ["Return", "enter"], ["Meta+Alt+Del", "alt+meta+delete"], ["Up", "arrowup"],
    ["Spacebar", "space"], ["Ctrl+Shift", "ctrl+shift"], [" F1 ", "f1"], ["Ctrl+K+J", "ctrl+k"],
  ])("%j is %j", (text, canonical) => {
    expect(normalizeShortcut(text)).toBe(canonical);
  });
});

const press = (key: string, mods: Partial<Record<"ctrlKey" | "altKey" | "shiftKey" | "metaKey", boolean>> = {}) => ({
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
  ])("%j gives %j", (event, combination) => {
    expect(shortcutFromEvent(event)).toBe(combination);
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
