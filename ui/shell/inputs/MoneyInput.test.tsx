import { afterEach, describe, expect, it, vi } from "vitest";
import { act, useLayoutEffect, useReducer, useRef, useState } from "react";
import { MoneyInput, type MoneyInputProps } from "./MoneyInput";
import { QuantityInput } from "./QuantityInput";
import { formatNumber, messages, type NumericValue } from "./amount";
import { refusedField, useRefusedFields } from "./refusals";
import { numericFieldOf } from "./numericFields";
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
    // While 12đ3 was refused the page held the value from before the typing (empty), not 12.
    expect(reports).toEqual([1, 12, 12, "", 12, 120, 1200]);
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

/** An input method's composition as the web view delivers it: the field's whole text after each update, then its end. */
function compose(input: HTMLInputElement, texts: string[]) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  const shown: string[] = [];
  act(() => {
    input.dispatchEvent(new CompositionEvent("compositionstart", { bubbles: true }));
  });
  for (const text of texts) {
    act(() => {
      setter.call(input, text);
      input.setSelectionRange(text.length, text.length);
      input.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertCompositionText", data: text, isComposing: true }));
    });
    shown.push(input.value);
  }
  act(() => {
    input.dispatchEvent(new CompositionEvent("compositionend", { bubbles: true, data: texts.at(-1) }));
  });
  return shown;
}

describe.each([
  { mode: "held by the page", Holder: StateHolder },
  { mode: "keeping its own text", Holder: OwnTextHolder },
] as const)("MoneyInput $mode, typed through an input method", ({ Holder }) => {
  // The composed texts, what the field holds at the end, what its owner was told last, the error.
  it.each<[string, NumericValue, string[], string, NumericValue, string | null]>([
    ["50k", "", ["5", "50", "50k"], "50.000", 50000, null],
    ["digits past a group are not regrouped while composing", "", ["1", "12", "123", "1234", "12345", "123456", "1234567"], "1.234.567", 1234567, null],
    ["two K", "", ["5", "5k", "5kk"], "5.000.000", 5000000, null],
    ["K on nothing types nothing", "", ["k"], "", "", null],
    ["K after 0 types nothing", "", ["0", "0k"], "0", 0, null],
    ["Telex dd is đ, a currency mark", "", ["1", "12", "120", "120d", "120đ"], "120", 120, null],
    ["K after the text already there", 12, ["12k"], "12.000", 12000, null],
    ["a letter that is not K", 20, ["5", "5a"], "5a", 20, messages.typedCharacter],
  ])("%s", (_label, start, texts, shownAfter, held, error) => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={start} />);
    act(() => field().focus());
    const shownWhileComposing = compose(field(), texts);
    // Nothing is written into the text the input method holds.
    expect(shownWhileComposing).toEqual(texts);
    act(() => field().blur());
    if (error === null) expect(field().value).toBe(shownAfter);
    expect([reports.at(-1) ?? start, errorText()]).toEqual([held, null]);
    if (error !== null) expect(field().value).toBe(start === "" ? "" : formatNumber(start));
  });

  it("K above max is refused as the K key is", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={2_000_000_000} max={1_000_000_000_000} />);
    act(() => field().focus());
    compose(field(), ["2.000.000.000k"]);
    expect(errorText()).toBe("Giá trị không được vượt quá 1.000.000.000.000.");
    expect(reports).toEqual([]);
  });

  it("the owner has the composed value at once, before the composition ends", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} />);
    act(() => field().focus());
    act(() => field().dispatchEvent(new CompositionEvent("compositionstart", { bubbles: true })));
    typeInto(field(), "50k");
    expect([field().value, reports]).toEqual(["50k", [50000]]);
  });

  it("a K an input method commits without composing multiplies too", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={50} />);
    act(() => field().focus());
    typeInto(field(), "50k");
    expect([field().value, reports]).toEqual(["50.000", [50000]]);
  });
});

describe.each([
  { mode: "held by the page", Holder: StateHolder },
  { mode: "keeping its own text", Holder: OwnTextHolder },
] as const)("MoneyInput $mode, a refused typing", ({ Holder }) => {
  /** Types a text key by key, each prefix as the field receives it. */
  const typeKeyByKey = (text: string) => {
    for (let i = 1; i <= text.length; i++) typeInto(field(), text.slice(0, i));
  };
  let hide: () => void = () => {};
  function Shown(props: HolderProps) {
    const [shown, setShown] = useState(true);
    hide = () => setShown(false);
    return shown ? <Holder {...props} /> : null;
  }

  // value at focus, max, typed key by key, then: left, closed (unmounted), or the page writes the total
  it.each<[string, NumericValue, number | undefined, string, "leave" | "close" | "write 4500", NumericValue, string | null]>([
    ["17 nines, then left", "", undefined, "9".repeat(17), "leave", "", ""],
    ["17 nines, then the dialog closes", "", undefined, "9".repeat(17), "close", "", null],
    ["a price above 10^12, then left", 22000, 1e12, "50000000000000", "leave", 22000, "22.000"],
    ["a slip after the total, then the total written", 4500, undefined, "4.500a", "write 4500", 4500, "4.500"],
    ["a slip after other digits, then the total written", "", undefined, "4.500a", "write 4500", 4500, "4.500"],
    ["an accepted typing, then left", 100, undefined, "250", "leave", 250, "250"],
  ])("%s", (_label, start, max, typed, then, heldAfter, shownAfter) => {
    const reports: NumericValue[] = [];
    render(<Shown reports={reports} start={start} max={max} />);
    act(() => field().focus());
    typeKeyByKey(typed);
    const refused = refusedField() !== null;
    // While the text is refused the owner holds the value from before the typing, never a prefix.
    if (refused) expect(reports.at(-1) ?? start).toBe(start);
    if (then === "leave") act(() => field().blur());
    else if (then === "close") act(() => hide());
    else act(() => void numericFieldOf(field())?.write(4500));
    expect(reports.at(-1) ?? start).toBe(heldAfter);
    expect(refusedField()).toBeNull();
    if (shownAfter !== null) expect([field().value, errorText()]).toEqual([shownAfter, null]);
  });

  it("a typing begins at the focus: a refusal gives back what the field held when it took it", () => {
    const reports: NumericValue[] = [];
    render(<Holder reports={reports} start={100} />);
    act(() => field().focus());
    typeKeyByKey("5");
    act(() => field().blur());
    act(() => field().focus());
    expect(numericFieldOf(field())?.valueBeforeTyping()).toBe(5);
    typeKeyByKey("5a");
    expect([reports.at(-1), numericFieldOf(field())?.refusing()]).toEqual([5, true]);
    act(() => field().blur());
    expect([field().value, reports.at(-1)]).toEqual(["5", 5]);
  });
});
