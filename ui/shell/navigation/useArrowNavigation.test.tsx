import { afterEach, describe, expect, it, vi } from "vitest";
import { act, useState } from "react";
import { useArrowNavigation } from "./useArrowNavigation";
import { useListboxNavigation } from "./useListboxNavigation";
import { Dialog } from "../dialog/Dialog";
import { cleanup, press, render } from "../../test/render";

afterEach(cleanup);

const nextFrame = () => act(async () => void (await new Promise((resolve) => requestAnimationFrame(resolve))));

let setItems: (ids: string[]) => void = () => undefined;

function List({ start, onActivate, focusFallback }: { start: string[]; onActivate?: (id: string) => void; focusFallback?: () => void }) {
  const [ids, setIds] = useState(start);
  const [active, setActive] = useState<string | null>(null);
  setItems = setIds;
  const nav = useArrowNavigation({ itemIds: ids, activeId: active, onActiveChange: setActive, onActivate, orientation: "vertical", focusFallback });
  return (
    <ul {...nav.regionProps}>
      {ids.map((id) => (
        <li key={id} {...nav.getItemProps(id)} id={`item-${id}`}>
          {id}
          <input id={`input-${id}`} />
        </li>
      ))}
    </ul>
  );
}

const focusedId = () => document.activeElement?.id;

describe("useArrowNavigation", () => {
  it("the first item is the tab stop at start; arrows move the focus without wrapping; Enter opens", () => {
    const onActivate = vi.fn();
    render(<List start={["a", "b", "c"]} onActivate={onActivate} />);
    const tabStops = Array.from(document.querySelectorAll("li")).map((li) => li.tabIndex);
    expect(tabStops).toEqual([0, -1, -1]);
    expect(document.querySelector("ul")?.getAttribute("data-local-shortcuts")).toBe("ArrowUp ArrowDown Home End Enter");
    (document.getElementById("item-a") as HTMLElement).focus();
    press("ArrowDown");
    expect(focusedId()).toBe("item-b");
    press("End");
    press("ArrowDown");
    expect(focusedId()).toBe("item-c");
    press("Home");
    press("ArrowUp");
    expect(focusedId()).toBe("item-a");
    press("Enter");
    expect(onActivate).toHaveBeenCalledWith("a");
  });

  it("arrow keys typed inside an input within an item do not move", () => {
    render(<List start={["a", "b"]} />);
    (document.getElementById("input-a") as HTMLElement).focus();
    press("ArrowDown");
    expect(focusedId()).toBe("input-a");
  });

  it("deleting the focused item moves the focus to the one taking its place; the last one calls the fallback", async () => {
    const focusFallback = vi.fn();
    render(<List start={["a", "b", "c"]} focusFallback={focusFallback} />);
    (document.getElementById("item-a") as HTMLElement).focus();
    press("ArrowDown");
    act(() => setItems(["a", "c"]));
    await nextFrame();
    expect(focusedId()).toBe("item-c");
    act(() => setItems(["a"]));
    await nextFrame();
    expect(focusedId()).toBe("item-a");
    act(() => setItems([]));
    await nextFrame();
    expect(focusFallback).toHaveBeenCalledTimes(1);
  });
});

function Search({ onActivate, onEscape }: { onActivate: (id: number) => void; onEscape: () => void }) {
  const nav = useListboxNavigation<number>({ enabled: true, itemIds: [1, 2, 3], onActivate, onEscape, optionIdPrefix: "result" });
  return (
    <div {...nav.scopeProps}>
      <input id="search" {...nav.inputProps} />
      <ul role="listbox">
        {[1, 2, 3].map((id) => (
          <li key={id} {...nav.getOptionProps(id)}>
            {id}
          </li>
        ))}
      </ul>
    </div>
  );
}

describe("useListboxNavigation", () => {
  it("a focus restore asked while the list's dialog is still open waits for the list, not for the next frame", async () => {
    let restore: () => void = () => undefined;
    let closeDialog: () => void = () => undefined;
    function Page() {
      const [open, setOpen] = useState(true);
      closeDialog = () => setOpen(false);
      const nav = useArrowNavigation<string>({ itemIds: ["a", "b"], activeId: "b", onActiveChange: () => undefined, orientation: "vertical", disabled: open });
      restore = nav.requestFocusRestore;
      return (
        <>
          <ul {...nav.regionProps}>
            {["a", "b"].map((id) => (
              <li key={id} {...nav.getItemProps(id)} id={`item-${id}`}>
                {id}
              </li>
            ))}
          </ul>
          {open && (
            <Dialog id="payment" title="Khách trả tiền" initialFocus="#amount">
              <input id="amount" />
            </Dialog>
          )}
        </>
      );
    }
    render(<Page />);
    expect(focusedId()).toBe("amount");
    // The save's answer asks for the restore; the frame comes before the dialog is drawn away.
    restore();
    await nextFrame();
    expect(focusedId()).toBe("amount");
    act(() => closeDialog());
    await nextFrame();
    expect(focusedId()).toBe("item-b");
  });

  it("ArrowUp with nothing active picks the last; Enter opens it; Esc clears and calls onEscape", () => {
    const onActivate = vi.fn();
    const onEscape = vi.fn();
    render(<Search onActivate={onActivate} onEscape={onEscape} />);
    const input = document.getElementById("search") as HTMLInputElement;
    input.focus();
    const plainEnter = press("Enter");
    expect(plainEnter.defaultPrevented).toBe(false); // a form may submit
    press("ArrowUp");
    expect(input.getAttribute("aria-activedescendant")).toBe("result-3");
    press("ArrowUp");
    press("Enter");
    expect(onActivate).toHaveBeenCalledWith(2);
    press("Escape");
    expect(input.getAttribute("aria-activedescendant")).toBeNull();
    expect(onEscape).toHaveBeenCalledTimes(1);
    expect(document.getElementById("result-1")?.getAttribute("aria-selected")).toBe("false");
  });
});
