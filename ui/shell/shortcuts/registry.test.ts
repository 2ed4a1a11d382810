import { describe, expect, it } from "vitest";
import { findCandidate, helpGroups, isEditableElement, isLocalKey, isReservedKey, makeEntries, type ShortcutDefinition } from "./registry";

const noop = () => undefined;
const def = (id: string, keys: string | string[], extra: Partial<ShortcutDefinition> = {}): ShortcutDefinition => ({
  id, keys, label: id, handler: noop, ...extra,
});
const event = {} as KeyboardEvent;
const press = (combination: string, extra: { inEditable?: boolean; dialogOpen?: boolean; keyboardOwner?: string | null } = {}) => ({
  combination, inEditable: false, dialogOpen: false, event, ...extra,
});

describe("findCandidate", () => {
  // Registrations 1 (shell) and 2 (page), as the program makes them.
  const shell = makeEntries(
    [
      def("help", "F1", { allowInEditable: true }),
      def("request-close", "Alt+F4", { allowInEditable: true, allowInDialog: true, priority: 200 }),
      def("cancel-close", "Esc", { allowInEditable: true, allowInDialog: true, priority: 300, owner: "app-close" }),
    ],
    1,
  );
  const page = makeEntries(
    [
      def("close-dialog", "Escape", { allowInDialog: true, priority: 150 }),
      def("store-receipt", "Enter", { allowInDialog: true, priority: 200 }),
      def("save", "Enter"),
      def("disabled", "F9", { enabled: false }),
      def("conditional", "F8", { when: () => false }),
    ],
    2,
  );
  const entries = [...shell, ...page];

  it.each([
    ["the shell's Esc outranks the page's", press("escape", { dialogOpen: true }), "cancel-close"],
    ["in a field, a shortcut without allowInEditable does not run", press("enter", { inEditable: true }), undefined],
    ["the page's dialog Enter while its dialog is open", press("enter", { dialogOpen: true }), "store-receipt"],
    ["highest priority wins outside dialogs", press("enter"), "store-receipt"],
    ["a disabled shortcut never runs", press("f9"), undefined],
    ["a false condition drops it", press("f8"), undefined],
    ["Alt+F4 while a page dialog is open", press("alt+f4", { dialogOpen: true, inEditable: true }), "request-close"],
    // The close dialog owns the keyboard: Enter must not store a receipt under it.
    ["Enter under the close dialog reaches no page shortcut", press("enter", { dialogOpen: true, keyboardOwner: "app-close" }), undefined],
    ["Esc under the close dialog closes it", press("escape", { dialogOpen: true, keyboardOwner: "app-close" }), "cancel-close"],
  ])("%s", (_label, p, id) => {
    expect(findCandidate(entries, p)?.definition.id).toBe(id);
  });

  it("equal priority: the newest registration wins, and re-registering the older one makes it newest", () => {
    const first = makeEntries([def("a", "F4")], 1);
    const second = makeEntries([def("b", "F4")], 2);
    expect(findCandidate([...first, ...second], press("f4"))?.definition.id).toBe("b");
    const again = makeEntries([def("a", "F4", { label: "changed" })], 3);
    expect(findCandidate([...second, ...again], press("f4"))?.definition.id).toBe("a");
  });

  it("matches any of several keys", () => {
    expect(findCandidate(makeEntries([def("x", ["ArrowDown", "J"])], 1), press("j"))?.definition.id).toBe("x");
  });
});

describe("isReservedKey", () => {
  it.each([
    ["ctrl+r", false, true], ["ctrl+shift+r", true, true], ["ctrl+shift+i", false, true], ["f12", true, true],
    ["f5", false, true], ["f5", true, false], ["ctrl+1", false, false],
  ])("%s with a candidate %s: %s", (combination, hasCandidate, reserved) => {
    expect(isReservedKey(combination, hasCandidate)).toBe(reserved);
  });
});

describe("isLocalKey", () => {
  it("only the nearest element with local keys counts", () => {
    document.body.innerHTML =
      '<div data-local-shortcuts="ArrowUp ArrowDown Enter"><div data-local-shortcuts="k Escape"><input id="field"></div></div>';
    const field = document.getElementById("field");
    expect(isLocalKey(field, "k")).toBe(true);
    expect(isLocalKey(field, "escape")).toBe(true);
    expect(isLocalKey(field, "arrowdown")).toBe(false);
    expect(isLocalKey(document.body, "k")).toBe(false);
  });
});

describe("helpGroups", () => {
  it("groups by section in registry order, the context label for none, and leaves out hidden and repeated ids", () => {
    const entries = [
      ...makeEntries([def("help", "F1", { section: "Chung" }), def("nav", "Ctrl+1", { section: "Điều hướng" })], 1),
      ...makeEntries(
        [
          def("search", "F2"),
          def("hidden", "Esc", { showInHelp: false }),
          def("off", "F9", { enabled: false }),
          def("off-shown", "F10", { enabled: false, showWhenDisabled: true }),
          def("help", "F1", { section: "Chung" }),
        ],
        2,
      ),
    ];
    const groups = helpGroups(entries, "Bán hàng");
    expect(groups.map((g) => [g.section, g.entries.map((e) => e.definition.id)])).toEqual([
      ["Chung", ["help"]],
      ["Điều hướng", ["nav"]],
      ["Bán hàng", ["search", "off-shown"]],
    ]);
    expect(groups[0].entries[0].writtenKeys).toEqual(["F1"]);
  });

  it("lists the page's groups before the whole interface's, whichever registered last", () => {
    // The shell registers again whenever its close dialog opens or closes, after the page.
    const entries = [
      ...makeEntries([def("search", "F2", { section: "Bán hàng" }), def("cash", "F8", { section: "Thanh toán" })], 2),
      ...makeEntries([def("help", "F1", { section: "Chung", global: true }), def("nav", "Ctrl+1", { section: "Điều hướng", global: true })], 3),
      ...makeEntries([def("line", "F4", { section: "Dòng hàng bán" }), def("print", "Ctrl+P", { section: "Chung" })], 4),
    ];
    expect(helpGroups(entries, "Bán hàng").map((g) => g.section)).toEqual(["Bán hàng", "Thanh toán", "Chung", "Dòng hàng bán", "Điều hướng"]);
  });
});

describe("isEditableElement", () => {
  it.each([
    ['<input id="e">', true], ['<input id="e" type="search">', true], ['<input id="e" type="date">', true],
    ['<textarea id="e"></textarea>', true], ['<select id="e"></select>', true],
    // A click leaves the focus on these; no key types into them.
    ['<input id="e" type="checkbox">', false], ['<input id="e" type="radio">', false], ['<input id="e" type="button">', false],
    ['<button id="e"></button>', false], ['<div id="e"></div>', false],
  ])("%s: %s", (html, editable) => {
    document.body.innerHTML = html;
    expect(isEditableElement(document.getElementById("e"))).toBe(editable);
  });
});
