import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import { useScanFocus } from "./useScanFocus";
import { SEARCH_FIELD_ID } from "./ProductSearch";
import { cleanup, render } from "../../test/render";
import { ShortcutProvider } from "../../shell/shortcuts/ShortcutProvider";

afterEach(cleanup);

let setOrder: (id: string) => void = () => undefined;
let setShown: (shown: boolean) => void = () => undefined;

/** The counter's parts that matter: the search field, a field and a button of its own, a field outside it. */
function Counter() {
  const [order, setOrderState] = useState("a");
  const [shown, setShownState] = useState(true);
  setOrder = setOrderState;
  setShown = setShownState;
  useScanFocus(shown, order);
  return (
    <>
      <input id="outside" />
      <div className="sales-counter">
        <input id={SEARCH_FIELD_ID} />
        <input id="customer" />
        <button type="button" id="tab">
          Đơn 02
        </button>
      </div>
    </>
  );
}

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));
const focusedId = () => document.activeElement?.id ?? "";

describe("useScanFocus", () => {
  it.each([
    ["the page body", null, SEARCH_FIELD_ID],
    ["a tab button of the counter", "tab", SEARCH_FIELD_ID],
    ["a field outside the counter", "outside", SEARCH_FIELD_ID],
    ["the counter's own customer field", "customer", "customer"],
  ])("after the open order changes with the focus on %s, it ends on %j", async (_where, from, expected) => {
    render(<ShortcutProvider><Counter /></ShortcutProvider>);
    await nextFrame();
    act(() => (from ? document.getElementById(from)!.focus() : (document.activeElement as HTMLElement | null)?.blur()));
    act(() => setOrder("b"));
    await nextFrame();
    expect(focusedId()).toBe(expected);
  });

  it("leaves the focus alone while the counter is hidden or a modal dialog is open", async () => {
    render(<ShortcutProvider><Counter /></ShortcutProvider>);
    await nextFrame();
    act(() => setShown(false));
    act(() => (document.activeElement as HTMLElement).blur());
    act(() => setOrder("b"));
    await nextFrame();
    expect(focusedId()).toBe("");
    const modal = document.createElement("div");
    modal.setAttribute("role", "dialog");
    modal.setAttribute("aria-modal", "true");
    document.body.append(modal);
    act(() => setShown(true));
    await nextFrame();
    expect(focusedId()).toBe("");
    modal.remove();
    // Coming back into view takes the focus.
    act(() => setShown(false));
    act(() => setShown(true));
    await nextFrame();
    expect(focusedId()).toBe(SEARCH_FIELD_ID);
  });
});
