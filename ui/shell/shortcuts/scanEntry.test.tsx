// The provider as the page's one entry for keys: a scan is recognised there
// whatever holds the focus, the field it typed into gets its text back, and
// a dialog that owns the keyboard holds the scan until it closes.
import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import { ShortcutProvider, useKeyEntry, useScanHandler, useShortcutHelp, useShortcuts, type KeyEntry, type ScanAnswer } from "./ShortcutProvider";
import { cleanup, render } from "../../test/render";

afterEach(cleanup);

let clock = 1000;
/** A key press on the focused element, `gap` ms of event time after the one before, as the browser types it. */
function key(key: string, gap: number, code = key.length === 1 ? (/\d/.test(key) ? `Digit${key}` : `Key${key.toUpperCase()}`) : key) {
  clock += gap;
  const target = document.activeElement ?? document.body;
  const event = new KeyboardEvent("keydown", { key, code, bubbles: true, cancelable: true });
  Object.defineProperty(event, "timeStamp", { value: clock });
  act(() => {
    target.dispatchEvent(event);
    // The browser's default action: a character goes into the focused field.
    if (!event.defaultPrevented && key.length === 1 && (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement)) {
      target.value += key;
      target.dispatchEvent(new Event("input", { bubbles: true }));
    }
  });
  return event;
}
const typeKeys = (text: string, gap: number) => [...text].forEach((c) => key(c, gap));

const CODE = "8930004400007";
let answer: ScanAnswer = "taken";
const scans: string[] = [];
const entries: KeyEntry[] = [];
let setNote: (text: string) => void = () => undefined;

function Page() {
  // A controlled field: its text comes back through its own onChange.
  const [note, setNoteState] = useState("");
  setNote = setNoteState;
  const openHelp = useShortcutHelp();
  useShortcuts([{ id: "page-help", keys: "F8", label: "Trợ giúp", allowInEditable: true, handler: openHelp }]);
  useScanHandler((scan) => {
    if (answer === "taken") scan.restore();
    if (answer !== "pass") scans.push(`${scan.code}/${scan.ending}`);
    return answer;
  });
  useKeyEntry((entry) => entries.push(entry));
  return (
    <>
      <input id="note" value={note} onChange={(event) => setNoteState(event.target.value)} />
      <input id="plain" />
    </>
  );
}

function mount() {
  scans.length = 0;
  entries.length = 0;
  answer = "taken";
  render(
    <ShortcutProvider>
      <Page />
    </ShortcutProvider>,
  );
}

const note = () => document.getElementById("note") as HTMLInputElement;

describe("a scan at the page's one key entry", () => {
  it("gives a field typed into by a scan its text back, and its Enter goes no further", () => {
    mount();
    note().focus();
    act(() => setNote("0912"));
    typeKeys(CODE, 8);
    expect(note().value).toBe(`0912${CODE}`);
    const enter = key("Enter", 6);
    expect(scans).toEqual([`${CODE}/enter`]);
    expect(note().value).toBe("0912");
    expect(enter.defaultPrevented).toBe(true);
    expect(entries.at(-1)).toMatchObject({ combination: "enter", taken: true });
  });

  it("reads a code an input method composed from the field it went into", () => {
    mount();
    note().focus();
    act(() => setNote("ghi chú "));
    for (const c of CODE) {
      clock += 8;
      const event = new KeyboardEvent("keydown", { key: "Unidentified", code: "Unidentified", bubbles: true, cancelable: true });
      Object.defineProperty(event, "timeStamp", { value: clock });
      act(() => {
        note().dispatchEvent(event);
        // The composition's text, as ibus puts it into the field.
        note().value += c;
        note().dispatchEvent(new Event("input", { bubbles: true }));
      });
    }
    // ibus hands on a key of its own before the Enter that commits.
    key("Unidentified", 2, "Unidentified");
    key("Enter", 3);
    expect(scans).toEqual([`${CODE}/enter`]);
    expect(note().value).toBe("ghi chú ");
  });

  it("leaves a person's typing alone, however long", () => {
    mount();
    note().focus();
    typeKeys(CODE, 40);
    const enter = key("Enter", 40);
    expect(scans).toEqual([]);
    expect(note().value).toBe(CODE);
    expect(enter.defaultPrevented).toBe(false);
    expect(entries.at(-1)).toMatchObject({ taken: false });
  });

  it("lets a scan the page passes on go on as typed", () => {
    mount();
    answer = "pass";
    note().focus();
    typeKeys(CODE, 8);
    expect(key("Enter", 6).defaultPrevented).toBe(false);
    expect(note().value).toBe(CODE);
  });

  it("tells the key listeners which keys a shortcut took", () => {
    mount();
    note().focus();
    key("F8", 100);
    expect(entries.at(-1)).toMatchObject({ combination: "f8", taken: true });
    key("Escape", 100);
    key("1", 100);
    expect(entries.at(-1)).toMatchObject({ combination: "1", taken: false });
  });

  it("holds a scan while the help is open, takes it back out of the field, and offers it once the help closed", async () => {
    mount();
    note().focus();
    key("F8", 100);
    expect(document.querySelector(".shortcut-help-dialog")).not.toBeNull();
    // The digits reach whatever the focus is on; the help's close button types nothing.
    note().focus();
    typeKeys(CODE, 8);
    key("Enter", 5);
    expect(scans).toEqual([]);
    expect(note().value).toBe("");
    expect(document.querySelector(".shortcut-help-dialog")).not.toBeNull();
    await act(async () => {
      (document.querySelector(".shortcut-help-close") as HTMLButtonElement).click();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(scans).toEqual([`${CODE}/enter`]);
  });

  it("offers a held scan again, in order, until the page takes it", async () => {
    mount();
    answer = "later";
    document.getElementById("plain")!.focus();
    typeKeys(CODE, 8);
    key("Tab", 5);
    typeKeys("20000017", 8);
    key("Enter", 300);
    typeKeys("20000024", 8);
    key("Enter", 5);
    expect(scans).toEqual([`${CODE}/tab`]);
    answer = "taken";
    // Any change of the page's elements offers them again.
    await act(async () => {
      document.body.append(document.createElement("p"));
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(scans).toEqual([`${CODE}/tab`, `${CODE}/tab`, "20000024/enter"]);
  });
});
