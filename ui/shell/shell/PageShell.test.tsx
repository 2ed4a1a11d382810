import { afterEach, describe, expect, it, vi } from "vitest";
import { act, useState } from "react";
import { ShortcutProvider, useShortcuts } from "../shortcuts/ShortcutProvider";
import { PageShell } from "./PageShell";
import { registerOpenOrderFlush } from "../openOrderFlush";
import { announceRestore } from "../runBackupOnce";
import { byText, cleanup, press, render, settle } from "../../test/render";
import { installProgram, removeProgram } from "../../test/fakeProgram";

afterEach(cleanup);

/** A page's modal dialog with the Enter and Esc shortcuts pages register. */
function PageDialog({ onStore }: { onStore: () => void }) {
  const [open, setOpen] = useState(true);
  useShortcuts([
    { id: "store-receipt", keys: "Enter", label: "Lưu phiếu", handler: onStore, enabled: open, allowInDialog: true, allowInEditable: true, priority: 200 },
    { id: "close-page-dialog", keys: "Esc", label: "Đóng", handler: () => setOpen(false), enabled: open, allowInDialog: true, allowInEditable: true, priority: 150 },
  ]);
  if (!open) return null;
  return (
    <section role="dialog" aria-modal="true" aria-label="Phiếu">
      <input id="page-dialog-field" />
    </section>
  );
}

function renderShell(extra?: React.ReactNode) {
  render(
    <ShortcutProvider>
      <PageShell />
      {extra}
    </ShortcutProvider>,
  );
}

const heading = () => document.querySelector(".page-heading h1")?.textContent;
const closeDialog = () => document.querySelector('[role="alertdialog"]');

describe("the close dialog owns the keyboard", () => {
  it("Enter under it reaches no page shortcut; Esc closes it and leaves the page dialog open", () => {
    const onStore = vi.fn();
    renderShell(<PageDialog onStore={onStore} />);
    const field = document.getElementById("page-dialog-field")!;
    field.focus();

    press("F4", { altKey: true });
    expect(closeDialog()).not.toBeNull();
    expect(document.activeElement?.textContent).toBe("Quay lại");

    press("Enter");
    expect(onStore).not.toHaveBeenCalled();

    // Tab stays inside the dialog, so Enter can never land on the page.
    press("Tab");
    expect(document.activeElement?.textContent).toBe("Đóng ứng dụng");
    press("Tab");
    expect(document.activeElement?.textContent).toBe("Quay lại");

    press("Escape");
    expect(closeDialog()).toBeNull();
    expect(document.querySelector('[role="dialog"][aria-label="Phiếu"]')).not.toBeNull();

    // With the close dialog gone the page's own Enter works again.
    press("Enter", {}, field);
    expect(onStore).toHaveBeenCalledTimes(1);
  });

  it("F1 opens no help under it", () => {
    renderShell();
    press("F4", { altKey: true });
    press("F1");
    expect(document.querySelector(".shortcut-help-dialog")).toBeNull();
  });
});

describe("navigation", () => {
  it("Ctrl+1…Ctrl+7 and Ctrl+, switch pages and the heading follows", async () => {
    renderShell();
    expect(heading()).toBe("Bán hàng");
    const cases: [string, string][] = [
      ["2", "Hàng hóa"], ["3", "Nhập hàng"], ["4", "Sổ nợ"], ["5", "Hôm nay"], ["6", "Báo cáo"],
      ["7", "Bàn làm việc"], [",", "Cài đặt"], ["1", "Bán hàng"],
    ];
    for (const [key, title] of cases) {
      press(key, { ctrlKey: true }, document.body);
      await settle();
      expect(heading()).toBe(title);
      expect(document.querySelector(".nav-item.active")?.getAttribute("aria-current")).toBe("page");
      expect(document.querySelector(".nav-item.active .nav-label")?.textContent).toBe(title);
    }
    // Eight real page mounts: about half a second of work alone, many times that
    // when the whole suite shares a small loaded machine; the default 5 s is too tight.
  }, 30_000);

  it("a failed save of the open orders keeps the page; a good one lets it go", async () => {
    renderShell();
    let fail = true;
    const unregister = registerOpenOrderFlush(() => (fail ? Promise.reject(new Error("disk")) : Promise.resolve()));
    press("2", { ctrlKey: true }, document.body);
    await settle();
    expect(heading()).toBe("Bán hàng");
    fail = false;
    press("2", { ctrlKey: true }, document.body);
    await settle();
    expect(heading()).toBe("Hàng hóa");
    unregister();
  });

  it("Ctrl+2 works while a field has the focus", async () => {
    renderShell();
    // Without the program the Sales page loads nothing: a field of its own stands in.
    const field = document.body.appendChild(document.createElement("input"));
    field.focus();
    press("2", { ctrlKey: true });
    await settle();
    expect(heading()).toBe("Hàng hóa");
    field.remove();
  });
});

describe("help", () => {
  it("F1 opens the grouped help headed by the current page; Esc closes it", async () => {
    renderShell();
    press("4", { ctrlKey: true }, document.body);
    await settle();
    press("F1", {}, document.body);
    expect(document.getElementById("shortcut-help-title")?.textContent).toBe("Sổ nợ");
    const groups = Array.from(document.querySelectorAll(".shortcut-help-group h3")).map((h) => h.textContent);
    // The page shown's groups, then the shell's.
    expect(groups).toEqual(["Sổ nợ", "Chung", "Điều hướng"]);
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Đóng hướng dẫn phím tắt");
    // The close dialog's Esc is not listed; Ctrl+Shift+B is shown spaced.
    expect(byText("Quay lại / đóng hộp thoại")).toBeUndefined();
    expect(byText("Ctrl + Shift + B")).toBeDefined();
    // No shortcut runs while the help is open.
    press("1", { ctrlKey: true });
    await settle();
    expect(heading()).toBe("Sổ nợ");
    press("Escape");
    expect(document.querySelector(".shortcut-help-dialog")).toBeNull();
  });
});

describe("the shortcut help owns the keyboard", () => {
  const helpOpen = () => document.querySelector(".shortcut-help-dialog") !== null;
  const inHelp = () => document.querySelector(".shortcut-help-dialog")?.contains(document.activeElement) ?? false;

  it("Tab and Shift+Tab stay inside; a focus that leaves is brought back; Enter switches nothing", async () => {
    renderShell();
    press("F1", {}, document.body);
    for (const shiftKey of [false, false, true, true]) {
      press("Tab", { shiftKey });
      expect(inHelp()).toBe(true);
    }
    const productsItem = Array.from(document.querySelectorAll<HTMLElement>(".nav-item"))[1];
    act(() => productsItem.focus());
    expect(inHelp()).toBe(true);
    press("Enter");
    await settle();
    expect(heading()).toBe("Bán hàng");
  });

  it("runs only its own keys: Alt+F4 opens no close dialog under it", () => {
    renderShell();
    press("F1", {}, document.body);
    press("F4", { altKey: true });
    expect(closeDialog()).toBeNull();
    expect(helpOpen()).toBe(true);
  });
});

describe("close outside the program's window", () => {
  it("confirming says the browser cannot close the tab", async () => {
    renderShell();
    press("F4", { altKey: true }, document.body);
    await act(async () => byText("Đóng ứng dụng")!.click());
    await settle();
    expect(closeDialog()).toBeNull();
    expect(document.querySelector('.app-global-toast[role="status"]')?.textContent).toContain(
      "Trình duyệt không cho phép ứng dụng tự đóng tab này.",
    );
  });
});

describe("the store name in the sidebar", () => {
  afterEach(() => {
    removeProgram();
  });

  it("is read at start and again after a restore brought another database", async () => {
    let stored = "Tạp hóa Cô Lan";
    installProgram(({ name }) =>
      JSON.stringify(
        name === "settings_get" ? { ok: true, value: { storeName: stored } } : { ok: false, error: { code: "unavailable", message: name } },
      ),
    );
    const shown = () => document.querySelector(".store-copy strong")?.textContent;
    renderShell();
    await settle();
    expect(shown()).toBe("Tạp hóa Cô Lan");

    stored = "Cửa hàng Minh Phát";
    await settle();
    expect(shown()).toBe("Tạp hóa Cô Lan");
    act(() => announceRestore());
    await settle();
    expect(shown()).toBe("Cửa hàng Minh Phát");
  });
});
