// The list view's arithmetic: stock states, the keyword and the two filters,
// paging, the summary and which product a key acts on. The whole catalogue
// is in memory, so every function here runs over all of it on a key press.
import { formatMoneyIn } from "../../shell/format";
import type { Product } from "../../shell/records";

export type StockState = "out" | "low" | "available";
export type StockFilter = "all" | "low" | "out" | "inactive";
export type SaleFilter = "all" | "active" | "inactive";

export const PAGE_SIZE = 8;

export function productStockState(product: Pick<Product, "stock" | "lowStock">): StockState {
  if (product.stock === 0) return "out";
  if (product.stock <= product.lowStock) return "low";
  return "available";
}

/**
 * Lower case by Vietnamese rules; diacritics stay. Vietnamese has no casing
 * rules of its own beyond Unicode's default mapping, and the locale-aware
 * call is about ten times slower over a whole catalogue. Composed (NFC), so
 * a keyword typed decomposed (as some input methods send it) finds a name
 * stored composed, and the reverse.
 */
export const vietnameseLower = (text: string) => text.toLowerCase().normalize("NFC");

/** The text a keyword is looked for in: name, code and barcode, lower case. */
export function searchText(product: Pick<Product, "name" | "code" | "barcode">): string {
  // A line feed cannot be typed into the search field, so no keyword spans two fields.
  return vietnameseLower(`${product.name}\n${product.code}\n${product.barcode}`);
}

export interface ListFilters {
  keyword: string;
  stock: StockFilter;
  sale: SaleFilter;
}

export const NO_FILTERS: ListFilters = { keyword: "", stock: "all", sale: "all" };

/**
 * The products that pass the filters, in the order received. `searchTextOf`
 * lets the caller keep each product's lower-case text between key presses.
 */
export function filterProducts(
  products: readonly Product[],
  filters: ListFilters,
  searchTextOf: (product: Product) => string = searchText,
): Product[] {
  const keyword = vietnameseLower(filters.keyword.trim());
  return products.filter((product) => {
    if (filters.sale !== "all" && product.status !== filters.sale) return false;
    if (filters.stock === "inactive" && product.status !== "inactive") return false;
    if ((filters.stock === "low" || filters.stock === "out") && productStockState(product) !== filters.stock) return false;
    return keyword === "" || searchTextOf(product).includes(keyword);
  });
}

export function pageCount(filteredCount: number): number {
  return Math.max(1, Math.ceil(filteredCount / PAGE_SIZE));
}

/** The page number kept within 1 and the page count. */
export function clampPage(page: number, filteredCount: number): number {
  return Math.min(Math.max(1, page), pageCount(filteredCount));
}

export function pageOf<T>(items: readonly T[], page: number): T[] {
  const start = (clampPage(page, items.length) - 1) * PAGE_SIZE;
  return items.slice(start, start + PAGE_SIZE);
}

export interface CatalogueSummary {
  total: number;
  low: number;
  out: number;
}

export function summarize(products: readonly Product[]): CatalogueSummary {
  let low = 0;
  let out = 0;
  for (const product of products) {
    const state = productStockState(product);
    if (state === "low") low++;
    else if (state === "out") out++;
  }
  return { total: products.length, low, out };
}

function firstTicked(products: readonly Product[], selection: ReadonlySet<number>): Product | undefined {
  if (selection.size === 0) return undefined;
  return products.find((product) => selection.has(product.id));
}

/**
 * What Enter, F4 and F6 act on: the active card when it is on the shown page,
 * else the first ticked product of the whole list, else the first shown card.
 */
export function keyTarget(
  products: readonly Product[],
  shown: readonly Product[],
  activeId: number | null,
  selection: ReadonlySet<number>,
): Product | undefined {
  return shown.find((product) => product.id === activeId) ?? firstTicked(products, selection) ?? shown[0];
}

/**
 * What Delete stops selling: the active card when the key comes from inside
 * the card grid, else the first ticked product of the whole list; nothing
 * when neither applies.
 */
export function stopTarget(
  products: readonly Product[],
  shown: readonly Product[],
  activeId: number | null,
  selection: ReadonlySet<number>,
  fromGrid: boolean,
): Product | undefined {
  if (fromGrid) {
    const active = shown.find((product) => product.id === activeId);
    if (active) return active;
  }
  return firstTicked(products, selection);
}

/** The Products page's money: 120500 is "120.500 đ". */
export const formatMoney = (amount: number) => formatMoneyIn(amount, "đ");
