// The counter's search field as a scanner and a person use it: a scanner's
// digits are never searched one by one, a person sees the results a moment
// after a key, and the page empties the field without taking its focus.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, createRef } from "react";
import { ShortcutProvider } from "../../shell/shortcuts/ShortcutProvider";
import { cleanup, render, typeInto } from "../../test/render";
import { ProductSearch, SEARCH_FIELD_ID, type ProductSearchHandle } from "./ProductSearch";
import { AFTER_CLEAR_MS, AFTER_CLEAR_PAUSE_MS, RESULTS_PAUSE_MS } from "./timing";
import { buildSearchIndex } from "./search";
import type { SaleProduct } from "./records";

const product = (id: number): SaleProduct => ({
  id, name: `Nước ${id}`, code: `N${id}`, barcode: `893500000${String(id).padStart(4, "0")}`, salePrice: 6000, stock: 5, unit: "Chai", emoji: "", coverImageId: null,
});
const index = buildSearchIndex(Array.from({ length: 30 }, (_, i) => product(i + 1)));

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mount() {
  const ref = createRef<ProductSearchHandle>();
  const submitted: string[] = [];
  render(
    <ShortcutProvider>
      <ProductSearch ref={ref} searchIndex={index} onAdd={() => undefined} onSubmit={(text) => submitted.push(text)} onQuickAdd={() => undefined} />
    </ShortcutProvider>,
  );
  const field = document.getElementById(SEARCH_FIELD_ID) as HTMLInputElement;
  act(() => field.focus());
  return { ref, field, submitted };
}

const heading = () => document.querySelector(".sales-results-heading span")?.textContent ?? null;
const pass = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("the search field", () => {
  it("searches and draws the results only once the keys pause, for the text as it then stands", () => {
    vi.useFakeTimers();
    const { field, submitted } = mount();
    // A scanner: a digit every few ms, then Enter.
    for (const text of ["8", "89", "893", "8935", "893500000001"]) {
      typeInto(field, text);
      pass(8);
      expect(heading()).toBeNull();
    }
    act(() => field.form!.requestSubmit());
    expect(submitted).toEqual(["893500000001"]);
    // A person: the results of the whole text a moment after the last key.
    typeInto(field, "Nước 2");
    expect(heading()).toBeNull();
    pass(RESULTS_PAUSE_MS);
    expect(heading()).toBe("11 sản phẩm");
    typeInto(field, "Nước 29");
    pass(RESULTS_PAUSE_MS);
    expect(heading()).toBe("1 sản phẩm");
    typeInto(field, "");
    expect(heading()).toBeNull();
  });

  it("is emptied by the page with its list closed, the focus staying in it", () => {
    vi.useFakeTimers();
    const { ref, field } = mount();
    typeInto(field, "Nước");
    pass(RESULTS_PAUSE_MS);
    expect(heading()).toBe("30 sản phẩm");
    typeInto(field, "Nước 3");
    act(() => ref.current!.clear());
    pass(RESULTS_PAUSE_MS * 2); // the pause of the last key comes to nothing
    expect(field.value).toBe("");
    expect(heading()).toBeNull();
    expect(document.activeElement).toBe(field);
  });

  // The next scan's digits come while the page still draws the line before,
  // and reach it further apart than they were sent.
  it("waits longer right after the page emptied it, counting from the first task after the key's frame", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance"] });
    const { ref, field } = mount();
    act(() => ref.current!.clear());
    typeInto(field, "8");
    pass(RESULTS_PAUSE_MS * 3);
    expect(heading()).toBeNull();
    typeInto(field, "Nước");
    pass(AFTER_CLEAR_PAUSE_MS);
    expect(heading()).toBeNull();
    act(() => void vi.advanceTimersToNextFrame());
    pass(1);
    expect(heading()).toBe("30 sản phẩm");
    // Later, the pause counts from the key again.
    pass(AFTER_CLEAR_MS);
    typeInto(field, "Nước 2");
    pass(RESULTS_PAUSE_MS);
    expect(heading()).toBe("11 sản phẩm");
  });
});
