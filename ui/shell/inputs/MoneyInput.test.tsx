import { afterEach, describe, expect, it, vi } from "vitest";
import { act, useLayoutEffect, useReducer, useRef, useState } from "react";
import { MoneyInput, type MoneyInputProps } from "./MoneyInput";
import { QuantityInput } from "./QuantityInput";
import { messages, type NumericValue } from "./amount";
import { refusedField, useRefusedFields } from "./refusals";
import { ShortcutProvider, useShortcuts } from "../shortcuts/ShortcutProvider";
import { cleanup, press, render, settle, typeInto } from "../../test/render";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

type HolderProps = Partial<MoneyInputProps> & { start?: NumericValue; reports: NumericValue[] };

/** A page holding the value, recording every report. */
function StateHolder(props: HolderProps) {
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

/** A page that holds the value outside React and hands it as of now: the field keeps its own text. */
function OwnTextHolder(props: HolderProps & { setFromPage?: (set: (value: NumericValue) => void) => void }) {
  const { start = "", reports, setFromPage, ...rest } = props;
  const held = useRef<NumericValue>(start);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  setFromPage?.((value) => {
    held.current = value;
    redraw();
  });
  return (
    <MoneyInput
      id="money"
      value={held.current}
      valueNow={() => held.current}
      onValueChange={(next) => {
        reports.push(next);
        held.current = next;
      }}
      {...rest}
    />
  );
}

const field = () => document.getElementById("money") as HTMLInputElement;
const errorText = () => document.querySelector(".numeric-input__error")?.textContent ?? null;

// `drawnAfter`: when a typed value is drawn in React (the own text: in the first task after the key's frame).
describe.each([
  { mode: "held by the page", Holder: StateHolder, drawnAfter: 0 },
  { mode: "keeping its own text", Holder: OwnTextHolder, drawnAfter: 16 },
] as const)("MoneyInput $mode", ({ Holder, drawnAfter }) => {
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

  it("reports each refusal with its message, and its end once it shows a value again", () => {
    const seen: (string | null)[] = [];
    function Page() {
      const [value, setValue] = useState<NumericValue>(20);
      return (
        <>
          <MoneyInput id="money" max={100} value={value} onValueChange={setValue} />
          <button type="button" id="reset" onClick={() => setValue(5)} />
        </>
      );
    }
    render(<Page />);
    const typed = (text: string) => {
      typeInto(field(), text);
      seen.push(refusedField()?.message ?? null);
    };
    typed("12a");
    typed("30");
    typed("130");
    act(() => document.getElementById("reset")!.click());
    seen.push(refusedField()?.message ?? null);
    expect(field().value).toBe("5");
    expect(seen).toEqual([messages.typedCharacter, null, messages.aboveMax(100), null]);
  });

  it("a refusal and its end are known in the typed change's own update", () => {
    // One render later, an Enter handled in between would send the hidden value.
    let rendered: { value: NumericValue; refused: boolean } | null = null;
    function Page() {
      const [value, setValue] = useState<NumericValue>(13000);
      const refused = useRefusedFields().isRefused("money");
      rendered = { value, refused };
      return <MoneyInput id="money" max={120500} value={value} onValueChange={setValue} />;
    }
    render(<Page />);
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    // What the registry answers while the input event is handled, and what the owner rendered after it.
    const after = (text: string) => {
      let during: string | null = null;
      act(() => {
        setter.call(field(), text);
        field().dispatchEvent(new Event("input", { bubbles: true }));
        during = refusedField()?.message ?? null;
      });
      return { during, rendered };
    };
    expect(after("130000")).toEqual({ during: messages.aboveMax(120500), rendered: { value: 13000, refused: true } });
    expect(after("12x")).toEqual({ during: messages.typedCharacter, rendered: { value: 13000, refused: true } });
    expect(after("1200")).toEqual({ during: null, rendered: { value: 1200, refused: false } });
  });

  it("a typed currency mark stays in view, so 12đ3 is refused as it reads; leaving the field shows the value", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} />);
    field().focus();
    for (const text of ["1", "12", "12đ"]) typeInto(field(), text);
    expect(field().value).toBe("12đ");
    typeInto(field(), "12đ3");
    expect(errorText()).toBe(messages.typedCurrency);
    expect(refusedField()?.message).toBe(messages.typedCurrency);
    typeInto(field(), "12đ");
    typeInto(field(), "120đ", 3); // typed before the mark: the caret stays before it
    expect([field().value, field().selectionStart]).toEqual(["120đ", 3]);
    typeInto(field(), "1200đ", 4);
    expect([field().value, field().selectionStart]).toEqual(["1.200đ", 5]);
    act(() => field().blur());
    expect(field().value).toBe("1.200");
    expect(reports).toEqual([1, 12, 12, 12, 120, 1200]);
  });

  describe("the selection made on focus", () => {
    // Keys as the browser handles them: keydown, then the text edited at the selection.
    function typeKeys(keys: string) {
      for (const key of keys) {
        press(key);
        const input = field();
        const start = input.selectionStart ?? input.value.length;
        typeInto(input, input.value.slice(0, start) + key + input.value.slice(input.selectionEnd ?? start), start + 1);
      }
    }

    it("a key that comes before its timer replaces the whole text, and the late timer selects nothing", () => {
      vi.useFakeTimers();
      const reports: NumericValue[] = [];
      render(<Holder reports={reports} start={22000} />);
      act(() => field().focus());
      typeKeys("2"); // the page was busy: the first key came before the timer
      act(() => vi.runAllTimers());
      typeKeys("2000");
      expect(field().value).toBe("22.000");
      expect(reports.at(-1)).toBe(22000);
    });

    it("a text that changes before its timer is not selected over", () => {
      vi.useFakeTimers();
      render(<Holder reports={[]} start={5} />);
      act(() => field().focus());
      typeInto(field(), "57"); // an input method's text, no key first
      act(() => vi.runAllTimers());
      expect([field().selectionStart, field().selectionEnd]).toEqual([2, 2]);
    });

    it("with no key before it, the timer selects the whole text", () => {
      vi.useFakeTimers();
      render(<Holder reports={[]} start={22000} />);
      act(() => field().focus());
      act(() => vi.runAllTimers());
      expect([field().selectionStart, field().selectionEnd]).toEqual([0, 6]);
    });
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
    vi.useFakeTimers();
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} />);
    field().focus();
    typeInto(field(), "150");
    // The page's shortcuts leave Tab and Esc to the field at once; the box may follow the key's frame.
    expect(document.querySelector(".numeric-input")?.getAttribute("data-local-shortcuts")).toBe("k escape tab");
    // The first task after the frame's callbacks.
    if (drawnAfter > 0) act(() => vi.advanceTimersByTime(drawnAfter + 1));
    const suggestion = document.querySelector(".numeric-input__suggestion");
    expect(suggestion?.textContent).toContain("150 → 150.000 ₫");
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

  it("Backspace just after the dot of 1.234 leaves 234", async () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={1234} />);
    field().focus();
    await settle(); // the selection on focus, before the caret is placed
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
    act(() => vi.advanceTimersByTime(drawnAfter));
    act(() => vi.advanceTimersByTime(399));
    expect(reading()).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(reading()).toBe("Một triệu hai trăm năm mươi nghìn đồng");
  });
});

describe("MoneyInput keeping its own text, before a key's frame", () => {
  // Nothing is drawn in React yet: K, the suggestion's keys and a value the
  // page sets (an undo) must act on the text typed, not on the last render.
  it("K, Tab and a value the page sets act on what was typed", async () => {
    const reports: NumericValue[] = [];
    let setFromPage: (value: NumericValue) => void = () => {};
    render(<OwnTextHolder reports={reports} start={12} setFromPage={(set) => (setFromPage = set)} />);
    field().focus();
    typeInto(field(), "125");
    press("k");
    expect([field().value, reports]).toEqual(["125.000", [125, 125000]]);
    typeInto(field(), "12");
    act(() => setFromPage(12)); // the value of the last render, but not the field's
    expect(field().value).toBe("12");
    typeInto(field(), "1250", 4);
    expect([field().value, field().selectionStart]).toEqual(["1.250", 5]);
    act(() => setFromPage(12));
    expect(field().value).toBe("12");
    typeInto(field(), "150");
    press("Tab");
    expect([field().value, reports.at(-1)]).toEqual(["150.000", 150000]);
    await settle();
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(field().value).toBe("150.000");
    expect(document.querySelector(".numeric-input__suggestion")).toBeNull();
  });
});

describe("MoneyInput keeping its own text, a key before the draw's effects", () => {
  // A busy web view runs a draw's effects in a later task, after a key that
  // came meanwhile: the reading starts from a render that sees the typed value
  // but changes no state of its own (React drops it), and still must show.
  function KeyBeforeEffects() {
    const held = useRef<NumericValue>("");
    const [, draw] = useReducer((n: number) => n + 1, 0);
    const typed = useRef(false);
    // The page's layout effects run after the field's, before any passive one.
    useLayoutEffect(() => {
      if (held.current !== 125000 || typed.current) return;
      typed.current = true;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field(), "125.0000");
      field().dispatchEvent(new Event("input", { bubbles: true }));
    });
    return (
      <MoneyInput
        id="money"
        value={held.current}
        valueNow={() => held.current}
        onValueChange={(next) => {
          held.current = next;
          if (next === 125000) draw();
        }}
      />
    );
  }

  it("reads 1.250.000 out 400 ms after its frame", () => {
    vi.useFakeTimers();
    render(<KeyBeforeEffects />);
    field().focus();
    typeInto(field(), "125000");
    expect(field().value).toBe("1.250.000");
    const reading = () => document.querySelector(".numeric-input__reading")?.textContent ?? null;
    act(() => vi.advanceTimersByTime(17));
    act(() => vi.advanceTimersByTime(399));
    expect(reading()).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(reading()).toBe("Một triệu hai trăm năm mươi nghìn đồng");
  });
});

describe("MoneyInput keeping its own text, the suggestion before a key's frame", () => {
  const localKeys = () => document.querySelector(".numeric-input")?.getAttribute("data-local-shortcuts");
  const box = () => document.querySelector(".numeric-input__suggestion");

  it("its keys follow the text typed: Esc takes it away, a fourth digit too, and Tab then leaves the field", () => {
    const reports: NumericValue[] = [];
    render(<OwnTextHolder reports={reports} />);
    field().focus();
    typeInto(field(), "15");
    expect([localKeys(), press("Escape").defaultPrevented]).toEqual(["k escape tab", true]);
    expect([localKeys(), box(), press("Escape").defaultPrevented]).toEqual(["k", null, false]);
    typeInto(field(), "150");
    expect(localKeys()).toBe("k escape tab");
    typeInto(field(), "1500");
    expect([localKeys(), box(), press("Tab").defaultPrevented]).toEqual(["k", null, false]);
    expect([field().value, reports]).toEqual(["1.500", [15, 150, 1500]]);
  });

  it("a shown suggestion that a key takes away is hidden at once", async () => {
    const reports: NumericValue[] = [];
    render(<OwnTextHolder reports={reports} />);
    field().focus();
    typeInto(field(), "12");
    await act(() => new Promise((resolve) => setTimeout(resolve, 120)));
    expect(box()?.textContent).toContain("12 → 12.000 ₫");
    typeInto(field(), "12a");
    expect(box()).toBeNull();
    typeInto(field(), "12");
    await act(() => new Promise((resolve) => setTimeout(resolve, 120)));
    expect(box()?.textContent).toContain("12 → 12.000 ₫");
    typeInto(field(), "1200");
    expect([box(), localKeys()]).toEqual([null, "k"]);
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
