import { afterEach, describe, expect, it, vi } from "vitest";
import { act, useState } from "react";
import { MoneyInput, type MoneyInputProps } from "./MoneyInput";
import { QuantityInput } from "./QuantityInput";
import type { NumericValue } from "./amount";
import { ShortcutProvider, useShortcuts } from "../shortcuts/ShortcutProvider";
import { cleanup, press, render, typeInto } from "../../test/render";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** A page holding the value, recording every report. */
function Holder(props: Partial<MoneyInputProps> & { start?: NumericValue; reports: NumericValue[] }) {
  const { start = "", reports, ...rest } = props;
  const [value, setValue] = useState<NumericValue>(start);
  return (
    <MoneyInput
      id="money"
      value={value}
      onValueChange={(next) => {
        reports.push(next);
        setValue(next);
      }}
      {...rest}
    />
  );
}

const field = () => document.getElementById("money") as HTMLInputElement;
const errorText = () => document.querySelector(".numeric-input__error")?.textContent ?? null;

describe("MoneyInput", () => {
  it("formats what is typed and keeps the caret behind the typed digit", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={1234} />);
    field().focus();
    typeInto(field(), "1.2534", 4);
    expect(field().value).toBe("12.534");
    expect(field().selectionStart).toBe(4);
    expect(reports).toEqual([12534]);
  });

  it("refuses a bad text under the field and keeps the page's value", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={20} />);
    typeInto(field(), "12a");
    expect(field().value).toBe("12a");
    expect(errorText()).toBe("Chỉ được nhập chữ số và dấu phân cách hàng nghìn.");
    expect(field().getAttribute("aria-invalid")).toBe("true");
    expect(reports).toEqual([]);
  });

  it("tells its owner each text it refuses, and null once it shows a value again", () => {
    const refusals: (string | null)[] = [];
    function Page() {
      const [value, setValue] = useState<NumericValue>(20);
      return (
        <>
          <MoneyInput id="money" max={100} value={value} onValueChange={setValue} onRefusedTextChange={(text) => refusals.push(text)} />
          <button type="button" id="reset" onClick={() => setValue(5)} />
        </>
      );
    }
    render(<Page />);
    typeInto(field(), "12a");
    typeInto(field(), "13b");
    typeInto(field(), "30");
    typeInto(field(), "130");
    act(() => document.getElementById("reset")!.click());
    expect(field().value).toBe("5");
    expect(refusals).toEqual([null, "12a", "13b", null, "130", null]);
  });

  it("a refusal and its end reach the owner's state in the typed change's own update", () => {
    // One render later, an Enter handled in between would send the hidden value.
    let rendered: { value: NumericValue; refused: string | null } | null = null;
    function Page() {
      const [value, setValue] = useState<NumericValue>(13000);
      const [refused, setRefused] = useState<string | null>(null);
      rendered = { value, refused };
      return <MoneyInput id="money" max={120500} value={value} onValueChange={setValue} onRefusedTextChange={setRefused} />;
    }
    render(<Page />);
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    // What the owner has rendered once the input event has been handled.
    const renderedAfter = (text: string) => {
      let seen = null;
      act(() => {
        setter.call(field(), text);
        field().dispatchEvent(new Event("input", { bubbles: true }));
        seen = rendered;
      });
      return seen;
    };
    expect(renderedAfter("130000")).toEqual({ value: 13000, refused: "130000" });
    expect(renderedAfter("12x")).toEqual({ value: 13000, refused: "12x" });
    expect(renderedAfter("1200")).toEqual({ value: 1200, refused: null });
  });

  it("with min 1, clearing reports empty and 0 is refused", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={5} min={1} />);
    typeInto(field(), "");
    expect(reports).toEqual([""]);
    typeInto(field(), "0");
    expect(errorText()).toBe("Giá trị phải từ 1 trở lên.");
    expect(reports).toEqual([""]);
  });

  it("K multiplies by 1,000 even when a page binds K, and is never typed", () => {
    const reports: NumericValue[] = [];
    const pageK = vi.fn();
    function PageWithK() {
      useShortcuts([{ id: "k", keys: "K", label: "K", handler: pageK, allowInEditable: true }]);
      return <Holder reports={reports} start={150} />;
    }
    render(
      <ShortcutProvider>
        <PageWithK />
      </ShortcutProvider>,
    );
    field().focus();
    const event = press("k");
    expect(event.defaultPrevented).toBe(true);
    expect(pageK).not.toHaveBeenCalled();
    expect(field().value).toBe("150.000");
    expect(reports).toEqual([150000]);
  });

  it("K above max shows the limit and the would-be amount, the page keeps its value", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={2_000_000_000} max={1_000_000_000_000} />);
    field().focus();
    press("K");
    expect(errorText()).toBe("Giá trị không được vượt quá 1.000.000.000.000.");
    expect(field().value).toBe("2.000.000.000.000");
    expect(reports).toEqual([]);
  });

  it("K on an empty field does nothing", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} />);
    field().focus();
    press("k");
    expect(field().value).toBe("");
    expect(reports).toEqual([]);
  });

  it("typing 150 offers 150.000 ₫ and Tab applies it", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} />);
    field().focus();
    typeInto(field(), "150");
    const suggestion = document.querySelector(".numeric-input__suggestion");
    expect(suggestion?.textContent).toContain("150 → 150.000 ₫");
    expect(document.querySelector(".numeric-input")?.getAttribute("data-local-shortcuts")).toBe("k escape tab");
    press("Tab");
    expect(reports).toEqual([150, 150000]);
    expect(document.querySelector(".numeric-input__suggestion")).toBeNull();
  });

  it("pasting replaces the whole field; a bad paste keeps the page's value", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={20} />);
    const paste = (text: string) => {
      const event = new Event("paste", { bubbles: true, cancelable: true }) as ClipboardEvent;
      Object.defineProperty(event, "clipboardData", { value: { getData: () => text } });
      act(() => {
        field().dispatchEvent(event);
      });
    };
    paste("1,5");
    expect(field().value).toBe("1,5");
    expect(errorText()).toBe("Giá trị dán không đúng định dạng số. Ví dụ hợp lệ: 120.500 ₫.");
    expect(reports).toEqual([]);
    paste("120.500 ₫");
    expect(field().value).toBe("120.500");
    expect(reports).toEqual([120500]);
  });

  it("Backspace just after the dot of 1.234 leaves 234", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={1234} />);
    field().focus();
    field().setSelectionRange(2, 2);
    press("Backspace");
    expect(field().value).toBe("234");
    expect(reports).toEqual([234]);
  });

  it("reads amounts from 1.000.000 in words after 400 ms", () => {
    vi.useFakeTimers();
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={999_999} />);
    const reading = () => document.querySelector(".numeric-input__reading")?.textContent ?? null;
    act(() => vi.advanceTimersByTime(500));
    expect(reading()).toBeNull();
    typeInto(field(), "1250000");
    act(() => vi.advanceTimersByTime(399));
    expect(reading()).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(reading()).toBe("Một triệu hai trăm năm mươi nghìn đồng");
  });
});

describe("QuantityInput", () => {
  it("holding ArrowUp stops at max; the buttons step and disable at the ends", () => {
    function Qty() {
      const [value, setValue] = useState<NumericValue>(8);
      return <QuantityInput id="qty" value={value} onValueChange={setValue} max={10} showStepper unit="Hộp" />;
    }
    render(<Qty />);
    const input = document.getElementById("qty") as HTMLInputElement;
    input.focus();
    for (let i = 0; i < 4; i++) press("ArrowUp", { repeat: i > 0 });
    expect(input.value).toBe("10");
    const [minus, plus] = Array.from(document.querySelectorAll<HTMLButtonElement>(".numeric-input__step"));
    expect(plus.disabled).toBe(true);
    act(() => minus.click());
    expect(input.value).toBe("9");
    expect(document.querySelector(".numeric-input")?.className).toBe(
      "numeric-input numeric-input--quantity numeric-input--regular has-stepper",
    );
  });
});
