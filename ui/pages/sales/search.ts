// Product search of the counter: a substring of the name, code or barcode,
// lower-cased by Vietnamese rules, diacritics kept.
import type { SaleProduct } from "./records";

export const SHOWN_RESULTS = 12;

const lower = (text: string) => text.toLocaleLowerCase("vi");

export interface SearchIndex<P extends SaleProduct> {
  products: readonly P[];
  /** name, code and barcode lower-cased, one text per product, split by a character no query holds. */
  keys: string[];
}

/** Built once per product list, so each key stroke only scans. */
export function buildSearchIndex<P extends SaleProduct>(products: readonly P[]): SearchIndex<P> {
  return { products, keys: products.map((p) => `${lower(p.name)}\u0000${lower(p.code)}\u0000${lower(p.barcode)}`) };
}

export function normalizeQuery(text: string): string {
  return lower(text.trim());
}

export interface SearchResult<P> {
  shown: P[];
  total: number;
}

export function searchProducts<P extends SaleProduct>(index: SearchIndex<P>, text: string): SearchResult<P> {
  const query = normalizeQuery(text);
  if (query === "") return { shown: [], total: 0 };
  const shown: P[] = [];
  let total = 0;
  for (let i = 0; i < index.keys.length; i++) {
    if (!index.keys[i].includes(query)) continue;
    if (shown.length < SHOWN_RESULTS) shown.push(index.products[i]);
    total++;
  }
  return { shown, total };
}

/** What Enter adds: the first product whose barcode or code equals the query, else the first match. */
export function productForEnter<P extends SaleProduct>(index: SearchIndex<P>, text: string): P | undefined {
  const query = normalizeQuery(text);
  if (query === "") return undefined;
  const exact = index.products.find((p) => lower(p.barcode) === query || lower(p.code) === query);
  return exact ?? searchProducts(index, text).shown[0];
}

export function moreResultsText(total: number): string | null {
  return total > SHOWN_RESULTS ? `Nhập thêm ký tự để thu hẹp ${total - SHOWN_RESULTS} kết quả còn lại.` : null;
}
