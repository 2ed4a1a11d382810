import { afterEach, describe, expect, it } from "vitest";
import { act, useEffect, useRef, useState } from "react";
import { FOCUS_RING_ATTRIBUTE, useFocusTrap } from "./useFocusTrap";
import { ShortcutProvider } from "./ShortcutProvider";
import { Dialog as PageDialog } from "../dialog/Dialog";
import { MoneyInput } from "../inputs/MoneyInput";
import type { NumericValue } from "../inputs/amount";
import { cleanup, press, render, typeInto } from "../../test/render";

afterEach(cleanup);

/** A dialog as the shell's are written: trapped first, then its first button focused. */
function Dialog({ name }: { name: string }) {
  const ref = useRef<HTMLElement>(null);
  useFocusTrap(ref);
  useEffect(() => ref.current?.querySelector("button")?.focus(), []);
  return (
    <section ref={ref} tabIndex={-1}>
      <button type="button">{name} 1</button>
      <button type="button">{name} 2</button>
    </section>
  );
}

let showSecond: (shown: boolean) => void = () => undefined;

function Screen() {
  const [second, setSecond] = useState(false);
  showSecond = setSecond;
  return (
    <>
      <button type="button" id="behind">
        behind
      </button>
      <Dialog name="help" />
      {second && <Dialog name="close" />}
    </>
  );
}

const focused = () => document.activeElement?.textContent;

describe("useFocusTrap", () => {
  it("cycles Tab and Shift+Tab inside and brings back a focus that leaves", () => {
    render(<Screen />);
    expect(focused()).toBe("help 1");
    press("Tab");
    expect(focused()).toBe("help 2");
    press("Tab");
    expect(focused()).toBe("help 1");
    press("Tab", { shiftKey: true });
    expect(focused()).toBe("help 2");
    act(() => document.getElementById("behind")!.focus());
    expect(focused()).toBe("help 1");
  });

  it("a dialog opened over another holds the focus, and gives it back when it closes", () => {
    render(<Screen />);
    act(() => showSecond(true));
    expect(focused()).toBe("close 1");
    press("Tab");
    press("Tab");
    expect(focused()).toBe("close 1");
    act(() => showSecond(false));
    expect(focused()).toBe("help 1");
  });
});

describe("closing a dialog", () => {
  let setOpen: (open: boolean) => void = () => undefined;
  let setDone: (done: boolean) => void = () => undefined;
  function Opener() {
    const [open, set] = useState(false);
    const [done, markDone] = useState(false);
    setOpen = set;
    setDone = markDone;
    return (
      <>
        <input id="scan" />
        {done && <input id="next" autoFocus />}
        {open && <Dialog name="help" />}
      </>
    );
  }

  it("gives the focus back to the field that had it", () => {
    render(<Opener />);
    act(() => document.getElementById("scan")!.focus());
    act(() => setOpen(true));
    expect(focused()).toBe("help 1");
    act(() => setOpen(false));
    expect(document.activeElement?.id).toBe("scan");
  });

  it("leaves a focus that the page gave as the dialog closed where it is", () => {
    render(<Opener />);
    act(() => document.getElementById("scan")!.focus());
    act(() => setOpen(true));
    act(() => {
      setOpen(false);
      setDone(true);
    });
    expect(document.activeElement?.id).toBe("next");
  });
});

/** A page dialog with a money field, as the debt payment and the expense are written. */
function MoneyDialog({ reports }: { reports: NumericValue[] }) {
  const [value, setValue] = useState<NumericValue>("");
  return (
    <ShortcutProvider>
      <PageDialog title="Khách trả tiền" onClose={() => undefined} initialFocus="#amount">
        <MoneyInput
          id="amount"
          value={value}
          onValueChange={(next) => {
            reports.push(next);
            setValue(next);
          }}
        />
        <textarea id="note" />
        <button type="submit">Ghi giao dịch</button>
      </PageDialog>
    </ShortcutProvider>
  );
}

describe("keys inside a dialog", () => {
  it("Tab applies a money field's suggestion first; the 000 button is never a Tab stop", async () => {
    const reports: NumericValue[] = [];
    render(<MoneyDialog reports={reports} />);
    const amount = document.getElementById("amount") as HTMLInputElement;
    expect(document.activeElement).toBe(amount);
    typeInto(amount, "20");
    expect(document.querySelector(".numeric-input__suggestion")?.textContent).toContain("20 → 20.000 ₫");
    const tab = press("Tab");
    expect(tab.defaultPrevented).toBe(true);
    expect(reports.at(-1)).toBe(20000);
    expect(amount.value).toBe("20.000");
    expect(document.activeElement).toBe(amount);
    // No suggestion now: Tab walks the Tab stops, past the "000" button.
    press("Tab");
    expect(document.activeElement?.id).toBe("note");
    press("Tab");
    expect(focused()).toBe("Ghi giao dịch");
    press("Tab");
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Đóng");
    press("Tab");
    expect(document.activeElement).toBe(amount);
  });

  it.each([
    ["as the browser names it", { key: "Tab", code: "Tab" }],
    ["from a real keyboard under X (ISO_Left_Tab)", { key: "Unidentified", code: "Tab" }],
  ])("Shift+Tab goes backwards and wraps, %s", (_name, { key, code }) => {
    render(<MoneyDialog reports={[]} />);
    press(key, { shiftKey: true, code });
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Đóng");
    press(key, { shiftKey: true, code });
    expect(focused()).toBe("Ghi giao dịch");
    press(key, { shiftKey: true, code });
    expect(document.activeElement?.id).toBe("note");
  });
});

describe("the focus a dialog gives on opening", () => {
  const ring = () => document.activeElement?.hasAttribute(FOCUS_RING_ATTRIBUTE);

  it("shows its ring until it leaves, and a focus after a click inside does not", () => {
    render(<Screen />);
    expect(focused()).toBe("help 1");
    expect(ring()).toBe(true);
    act(() => (document.querySelectorAll("button")[2] as HTMLElement).focus());
    expect(focused()).toBe("help 2");
    expect(document.querySelector(`[${FOCUS_RING_ATTRIBUTE}]`)?.textContent).toBe("help 2");
    const first = document.querySelectorAll("button")[1] as HTMLElement;
    act(() => {
      first.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
      first.focus();
    });
    expect(focused()).toBe("help 1");
    expect(document.querySelector(`[${FOCUS_RING_ATTRIBUTE}]`)).toBeNull();
  });

  it("leaves text fields, which the browser always rings, and the frame unmarked", () => {
    render(<MoneyDialog reports={[]} />);
    expect(document.activeElement?.id).toBe("amount");
    expect(ring()).toBe(false);
    const frame = document.querySelector<HTMLElement>('[role="dialog"]')!;
    act(() => frame.focus());
    expect(document.querySelector(`[${FOCUS_RING_ATTRIBUTE}]`)).toBeNull();
    act(() => document.querySelector<HTMLElement>(".dialog-close")!.focus());
    expect(ring()).toBe(true);
  });
});
