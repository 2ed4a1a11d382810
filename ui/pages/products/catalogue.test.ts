import { describe, expect, it } from "vitest";
import {
  NO_FILTERS,
  clampPage,
  filterProducts,
  formatMoney,
  keyTarget,
  pageCount,
  pageOf,
  productStockState,
  stopTarget,
  summarize,
  type ListFilters,
} from "./catalogue";
import { product } from "./testProducts";

describe("productStockState", () => {
  it.each([
    [0, 0, "out"],
    [0, 10, "out"],
    [5, 5, "low"],
    [4, 5, "low"],
    [6, 5, "available"],
    [1, 0, "available"],
  ])("stock %d with warning level %d is %s", (stock, lowStock, state) => {
    expect(productStockState({ stock, lowStock })).toBe(state);
  });
});

describe("filterProducts", () => {
  const catalogue = [
    product(1, { name: "Nước suối chai 500ml", code: "NSC500M-1", barcode: "8935049501555" }),
    product(2, { name: "Đường trắng", code: "DT-1", stock: 3, lowStock: 10 }),
    product(3, { name: "Dầu ăn", code: "DA-1", status: "inactive", stock: 0 }),
    product(4, { name: "BÁNH QUY BƠ", code: "BQB-1", stock: 0 }),
    // Stored decomposed: "Sữa" as "Su" and two combining marks.
    product(5, { name: "Su\u031b\u0303a chua", code: "SC-1" }),
  ];
  const ids = (filters: Partial<ListFilters>) => filterProducts(catalogue, { ...NO_FILTERS, ...filters }).map((p) => p.id);

  it.each<[string, Partial<ListFilters>, number[]]>([
    ["no filter keeps the received order", {}, [1, 2, 3, 4, 5]],
    ["keyword in the name, with diacritics", { keyword: "suối" }, [1]],
    ["keyword typed without diacritics finds nothing written with them", { keyword: "suoi" }, []],
    ["keyword is trimmed and lower-cased the Vietnamese way", { keyword: "  ĐƯỜNG " }, [2]],
    ["upper-case name matches a lower-case keyword", { keyword: "bánh quy" }, [4]],
    ["keyword in the code", { keyword: "dt-1" }, [2]],
    ["keyword in the barcode", { keyword: "5015" }, [1]],
    ["no keyword spans two fields", { keyword: "500ml nsc" }, []],
    ["stock low", { stock: "low" }, [2]],
    ["stock out counts stopped products too", { stock: "out" }, [3, 4]],
    ["stock filter inactive", { stock: "inactive" }, [3]],
    ["sale filter inactive", { sale: "inactive" }, [3]],
    ["sale filter active", { sale: "active" }, [1, 2, 4, 5]],
    ["both filters together", { stock: "out", sale: "active" }, [4]],
    ["keyword and filter together", { keyword: "d", stock: "out" }, [3]],
    // The same text whichever way an input method composed it.
    ["a decomposed keyword finds a composed name", { keyword: "suo\u0302\u0301i" }, [1]],
    ["a composed keyword finds a decomposed name", { keyword: "sữa" }, [5]],
    ["a decomposed upper-case keyword too", { keyword: "SU\u031b\u0303A" }, [5]],
  ])("%s", (_label, filters, expected) => {
    expect(ids(filters)).toEqual(expected);
  });
});

describe("paging", () => {
  it.each([
    [0, 1],
    [1, 1],
    [8, 1],
    [9, 2],
    [17, 3],
  ])("%d matching products make %d pages", (count, pages) => {
    expect(pageCount(count)).toBe(pages);
  });

  it("the last of 3 pages holds the 17th product alone", () => {
    const items = Array.from({ length: 17 }, (_, i) => i + 1);
    expect(pageOf(items, 3)).toEqual([17]);
    expect(pageOf(items, 2)).toEqual([9, 10, 11, 12, 13, 14, 15, 16]);
  });

  it.each([
    [0, 17, 1],
    [4, 17, 3],
    [2, 3, 1],
  ])("page %d of %d products is shown as page %d", (page, count, shown) => {
    expect(clampPage(page, count)).toBe(shown);
  });
});

describe("summarize", () => {
  it("counts low and out over the whole catalogue", () => {
    const catalogue = [
      product(1, { stock: 0, lowStock: 0 }),
      product(2, { stock: 5, lowStock: 5 }),
      product(3, { stock: 0, status: "inactive" }),
      product(4, { stock: 9, lowStock: 5 }),
    ];
    expect(summarize(catalogue)).toEqual({ total: 4, low: 1, out: 2 });
  });
});

describe("which product a key acts on", () => {
  const all = [product(1), product(2), product(3), product(4), product(5)];
  const shown = all.slice(2, 5);
  const ticked = (...ids: number[]) => new Set(ids);

  it.each<[string, number | null, number[], number | undefined]>([
    ["the active card on the shown page", 4, [2], 4],
    ["the first ticked of the whole list when the active card is elsewhere", 1, [5, 2], 2],
    ["the first shown card when nothing else applies", null, [], 3],
  ])("Enter, F4, F6: %s", (_label, active, selection, expected) => {
    expect(keyTarget(all, shown, active, ticked(...selection))?.id).toBe(expected);
  });

  it.each<[string, number | null, number[], boolean, number | undefined]>([
    ["the active card when the key comes from the grid", 4, [5, 3], true, 4],
    ["the first ticked of the list when the key comes from elsewhere", 4, [5, 3], false, 3],
    ["nothing outside the grid with nothing ticked", 4, [], false, undefined],
    ["the first ticked from the grid with no active card shown", 1, [5], true, 5],
  ])("Delete: %s", (_label, active, selection, fromGrid, expected) => {
    expect(stopTarget(all, shown, active, ticked(...selection), fromGrid)?.id).toBe(expected);
  });
});

// The grouping's cases are the shared formatter's; the page's part is its unit.
it("money is written in đ", () => expect(formatMoney(120500)).toBe("120.500 đ"));
