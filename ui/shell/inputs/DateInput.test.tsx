import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import { DateInput } from "./DateInput";
import { ShortcutProvider, useShortcuts } from "../shortcuts/ShortcutProvider";
import { cleanup, press, render, typeInto } from "../../test/render";

afterEach(cleanup);

/** An owner holding the value as the pages do, recording every report. */
function Owner({ start = "", reports, max }: { start?: string; reports: string[]; max?: string }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <DateInput
        id="date"
        value={value}
        max={max}
        onValueChange={(next) => {
          reports.push(next);
          setValue(next);
        }}
      />
      <button type="button" id="reset" onClick={() => setValue("2026-01-31")}>
        reset
      </button>
    </>
  );
}

const field = () => document.getElementById("date") as HTMLInputElement;

/**
 * Keys as the browser delivers them: the key press first, and when the field
 * did not take it, the text the browser makes of it ("⌫" is Backspace).
 */
function typeKeys(keys: string) {
  for (const key of keys) {
    const input = field();
    const down = press(key === "⌫" ? "Backspace" : key, {}, input);
    if (down.defaultPrevented) continue;
    const start = input.selectionStart ?? 0;
    const end = input.selectionEnd ?? 0;
    const v = input.value;
    if (key === "⌫") {
      const from = start === end ? Math.max(0, start - 1) : start;
      typeInto(input, v.slice(0, from) + v.slice(end), from);
    } else {
      typeInto(input, v.slice(0, start) + key + v.slice(end), start + 1);
    }
  }
}

function focusAt(caret: number | "all") {
  act(() => field().focus());
  if (caret === "all") field().select();
  else field().setSelectionRange(caret, caret);
}

describe("DateInput", () => {
  // start value, where the caret stands, the keys, the text shown, the owner's value
  it.each<[string, number | "all", string, string, string]>([
    ["", 0, "01112026", "01/11/2026", "2026-11-01"],
    ["2026-12-16", "all", "01112026", "01/11/2026", "2026-11-01"],
    ["2026-12-16", "all", "5122026", "05/12/2026", "2026-12-05"],
    ["", 0, "1/1/2026", "1/1/2026", "2026-01-01"],
    ["", 0, "3102", "31/02/", ""],
    ["", 0, "31022026", "31/02/2026", ""],
    ["", 0, "01⌫⌫", "0", ""],
    ["", 0, "011⌫⌫", "01", ""],
    ["2026-12-16", 3, "05", "16/05/2026", "2026-05-16"],
    ["2026-12-16", 0, "4", "04/12/2026", "2026-12-04"],
    ["2026-12-16", 6, "⌫", "16/1/2026", "2026-01-16"],
    ["2026-12-16", 10, "⌫", "16/12/202", ""],
  ])("from %j, caret %s, typing %j shows %j and gives %j", (start, caret, keys, shown, value) => {
    const reports: string[] = [];
    render(<Owner start={start} reports={reports} />);
    focusAt(caret);
    typeKeys(keys);
    expect(field().value).toBe(shown);
    expect(reports.at(-1) ?? start).toBe(value);
  });

  it("reports only a real date, and an incomplete text as no date", () => {
    const reports: string[] = [];
    render(<Owner start="2026-12-16" reports={reports} />);
    focusAt("all");
    typeKeys("0111202");
    expect(reports).toEqual([""]);
    typeKeys("6");
    expect(reports).toEqual(["", "2026-11-01"]);
  });

  it("shows a date the owner sets, and pads a typed one when the focus leaves", () => {
    render(<Owner start="2026-12-16" reports={[]} />);
    focusAt("all");
    typeKeys("1/2/2026");
    act(() => field().blur());
    expect(field().value).toBe("01/02/2026");
    act(() => (document.getElementById("reset") as HTMLButtonElement).click());
    expect(field().value).toBe("31/01/2026");
  });

  it("marks an impossible date at once and an unfinished one when the focus leaves", () => {
    render(<Owner reports={[]} />);
    focusAt(0);
    typeKeys("0111");
    expect(field().getAttribute("aria-invalid")).toBeNull();
    act(() => field().blur());
    expect(field().getAttribute("aria-invalid")).toBe("true");
    focusAt("all");
    typeKeys("30022026");
    expect(field().getAttribute("aria-invalid")).toBe("true");
  });

  it("the calendar picks a day with the mouse, in Vietnamese, within the bounds", () => {
    const reports: string[] = [];
    render(<Owner start="2026-12-16" max="2026-12-20" reports={reports} />);
    const open = document.querySelector<HTMLButtonElement>(".date-input__open")!;
    expect(open.tabIndex).toBe(-1);
    act(() => open.click());
    const calendar = document.querySelector(".date-input__calendar")!;
    expect(calendar.querySelector("strong")?.textContent).toBe("Tháng 12 năm 2026");
    expect([...calendar.querySelectorAll("th")].map((th) => th.textContent)).toEqual(["T2", "T3", "T4", "T5", "T6", "T7", "CN"]);
    expect(calendar.querySelector<HTMLButtonElement>('[aria-label="21/12/2026"]')!.disabled).toBe(true);
    expect(document.activeElement).toBe(field());
    act(() => calendar.querySelector<HTMLButtonElement>('[aria-label="03/12/2026"]')!.click());
    expect(reports).toEqual(["2026-12-03"]);
    expect(field().value).toBe("03/12/2026");
    expect(document.querySelector(".date-input__calendar")).toBeNull();
  });

  it("Esc closes an open calendar and nothing else; with none open it is the page's", () => {
    const ran: string[] = [];
    function Page() {
      useShortcuts([{ id: "back", keys: "Esc", label: "Quay lại", allowInEditable: true, priority: 150, handler: () => void ran.push("back") }]);
      return <Owner start="2026-12-16" reports={[]} />;
    }
    render(
      <ShortcutProvider>
        <Page />
      </ShortcutProvider>,
    );
    act(() => document.querySelector<HTMLButtonElement>(".date-input__open")!.click());
    press("Escape", {}, field());
    expect(document.querySelector(".date-input__calendar")).toBeNull();
    expect(ran).toEqual([]);
    press("Escape", {}, field());
    expect(ran).toEqual(["back"]);
    // F1 is the help's wherever the focus is.
    press("F1", {}, field());
    expect(document.querySelector(".shortcut-help-dialog")).not.toBeNull();
  });
});
