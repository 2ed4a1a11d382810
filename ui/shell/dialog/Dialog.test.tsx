// Enter in a dialog form that submits on every Enter: where it submits, and
// which presses it leaves to the field.
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, press, render } from "../../test/render";
import { Dialog } from "./Dialog";

afterEach(cleanup);

function open(everywhere: boolean) {
  const submits: number[] = [];
  render(
    <Dialog title="Ghi thêm khoản nợ" onClose={() => undefined} onSubmit={() => submits.push(1)} enterAnywhereSubmits={everywhere}>
      <input id="amount" />
      <textarea id="note" />
      <button type="button" id="cancel">
        Hủy
      </button>
    </Dialog>,
  );
  return submits;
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
    const submits = open(true);
    const event = press("Enter", mods, document.getElementById(id));
    expect(submits.length).toBe(submitted ? 1 : 0);
    // A repeat is kept from the field too: it would be a second Enter.
    expect(event.defaultPrevented).toBe(submitted || mods?.repeat === true);
  });

  it("a composed text's Enter is the input method's", () => {
    const submits = open(true);
    const field = document.getElementById("note")!;
    const event = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true, isComposing: true });
    field.dispatchEvent(event);
    expect(submits).toEqual([]);
    expect(event.defaultPrevented).toBe(false);
  });

  it("without it, Enter in a text area is the text area's", () => {
    const submits = open(false);
    const event = press("Enter", {}, document.getElementById("note"));
    expect(submits).toEqual([]);
    expect(event.defaultPrevented).toBe(false);
  });
});
