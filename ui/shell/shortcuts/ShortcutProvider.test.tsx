// The help's group order follows where each part of the screen stands, not
// which one registered last: a page that registers again after its dialog
// opened still lists before it.
import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import { ShortcutProvider, useShortcuts } from "./ShortcutProvider";
import { cleanup, press, render } from "../../test/render";

afterEach(cleanup);

function DialogPart() {
  useShortcuts([{ id: "dialog-save", keys: "Enter", label: "Lưu", section: "Hộp thoại", allowInDialog: true, handler: () => undefined }]);
  return null;
}

let openDialog: (open: boolean) => void = () => undefined;

function PagePart() {
  const [open, setOpen] = useState(false);
  openDialog = setOpen;
  // The page's definitions change with the dialog, so it registers again after it.
  useShortcuts([{ id: "page-open", keys: "Ctrl+O", label: "Mở", section: "Trang", enabled: !open, showWhenDisabled: true, handler: () => undefined }]);
  return open ? <DialogPart /> : null;
}

function helpSections(): string[] {
  press("F1");
  const sections = Array.from(document.querySelectorAll(".shortcut-help-group h3")).map((h) => h.textContent ?? "");
  press("Escape");
  return sections;
}

describe("the help's order", () => {
  it("keeps the page's group before its dialog's, however often either registers again", () => {
    render(
      <ShortcutProvider>
        <PagePart />
      </ShortcutProvider>,
    );
    act(() => openDialog(true));
    expect(helpSections()).toEqual(["Trang", "Hộp thoại"]);
    act(() => openDialog(false));
    act(() => openDialog(true));
    expect(helpSections()).toEqual(["Trang", "Hộp thoại"]);
  });
});
