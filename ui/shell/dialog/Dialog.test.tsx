// Enter in a dialog form that submits on every Enter: where it submits, which
// presses it leaves to the field, and that the help lists it while in force.
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, press, render } from "../../test/render";
import { ShortcutProvider } from "../shortcuts/ShortcutProvider";
import { Dialog, type EnterShortcut } from "./Dialog";

afterEach(cleanup);

const SAVE: EnterShortcut = { id: "save-step", label: "Lưu bước hiện tại", section: "Hộp thoại thử", enabled: true };

function open(enterShortcut: EnterShortcut | undefined) {
  const submits: number[] = [];
  render(
    <ShortcutProvider>
      <Dialog title="Ghi thêm khoản nợ" onClose={() => undefined} onSubmit={() => submits.push(1)} enterShortcut={enterShortcut}>
        <input id="amount" />
        <textarea id="note" />
        <button type="button" id="cancel">
          Hủy
        </button>
      </Dialog>
    </ShortcutProvider>,
  );
  return submits;
}

/** The help's rows under a section, as "label: keys". */
function helpRows(section: string): string[] {
  const group = Array.from(document.querySelectorAll(".shortcut-help-group")).find((g) => g.querySelector("h3")?.textContent === section);
  return Array.from(group?.querySelectorAll(".shortcut-help-row") ?? []).map(
    (row) => `${row.firstElementChild?.textContent}: ${row.querySelector(".shortcut-help-keys")?.textContent}`,
  );
}

type Mods = Parameters<typeof press>[1];

describe("a dialog submitted by Enter anywhere", () => {
  it.each<[string, string, Mods, boolean]>([
    ["Enter in a field", "amount", {}, true],
    ["Enter in a text area", "note", {}, true],
    ["Enter on a button", "cancel", {}, true],
    ["Shift+Enter in a text area", "note", { shiftKey: true }, false],
    ["Ctrl+Enter in a field", "amount", { ctrlKey: true }, false],
    ["a held Enter's repeat", "amount", { repeat: true }, false],
  ])("%s submits: %s", (_label, id, mods, submitted) => {
    const submits = open(SAVE);
    const event = press("Enter", mods, document.getElementById(id));
    expect(submits.length).toBe(submitted ? 1 : 0);
    // A repeat is kept from the field too: it would be a second Enter.
    expect(event.defaultPrevented).toBe(submitted || mods?.repeat === true);
  });

  it("a composed text's Enter is the input method's", () => {
    const submits = open(SAVE);
    const field = document.getElementById("note")!;
    const event = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true, isComposing: true });
    field.dispatchEvent(event);
    expect(submits).toEqual([]);
    expect(event.defaultPrevented).toBe(false);
  });

  it.each<[string, EnterShortcut | undefined]>([
    ["without the shortcut", undefined],
    ["with it disabled (a save running)", { ...SAVE, enabled: false }],
  ])("%s, Enter in a text area is the text area's", (_label, shortcut) => {
    const submits = open(shortcut);
    const event = press("Enter", {}, document.getElementById("note"));
    expect(submits).toEqual([]);
    expect(event.defaultPrevented).toBe(false);
  });

  it.each<[string, EnterShortcut | undefined, string[]]>([
    ["in force", SAVE, ["Lưu bước hiện tại: Enter"]],
    ["disabled", { ...SAVE, enabled: false }, []],
    ["left out", undefined, []],
  ])("the help lists the Enter shortcut only when %s", (_label, shortcut, rows) => {
    open(shortcut);
    press("F1", {}, document.getElementById("amount"));
    expect(helpRows("Hộp thoại thử")).toEqual(rows);
  });
});
