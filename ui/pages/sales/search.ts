// Product search of the counter: a substring of the name, code or barcode,
// lower-cased by Vietnamese rules, diacritics kept.
import type { SaleProduct } from "./records";

export const SHOWN_RESULTS = 12;

// Vietnamese has no casing rules of its own, so the plain lower-casing is the
// Vietnamese one; the locale-taking form is many times slower per call. Both
// sides are compared composed (NFC): some input methods send "ữ" as "u" and
// two combining marks, and it must find the stored "ữ" and the reverse.
const lower = (text: string) => text.toLowerCase().normalize("NFC");

export interface SearchIndex<P extends SaleProduct> {
  products: readonly P[];
  /** name, code and barcode lower-cased, one text per product, split by a character no query holds. */
  keys: string[];
  /** Lower-cased barcode and code to the first product that has it, for Enter. */
  exact: Map<string, P>;
}

const keyOf = (p: SaleProduct) => `${lower(p.name)}\u0000${lower(p.code)}\u0000${lower(p.barcode)}`;
const sameKey = (a: SaleProduct, b: SaleProduct) => a.name === b.name && a.code === b.code && a.barcode === b.barcode;

/** Built once per product list, so each key stroke only scans. */
export function buildSearchIndex<P extends SaleProduct>(products: readonly P[]): SearchIndex<P> {
  return rebuildSearchIndex(null, products);
}

/**
 * The index of `products`, taking from `previous` the keys of the products
 * whose name, code and barcode are unchanged: a list loaded again after a
 * product was stopped is indexed without lower-casing 50,000 names anew.
 */
export function rebuildSearchIndex<P extends SaleProduct>(previous: SearchIndex<P> | null, products: readonly P[]): SearchIndex<P> {
  const kept = new Map<number, number>();
  previous?.products.forEach((p, place) => kept.set(p.id, place));
  const keys = products.map((p) => {
    const place = kept.get(p.id);
    return place !== undefined && sameKey(previous!.products[place], p) ? previous!.keys[place] : keyOf(p);
  });
  const exact = new Map<string, P>();
  // In list order, so the first product with a barcode or code wins.
  products.forEach((p, place) => {
    const [, code, barcode] = keys[place].split("\u0000");
    for (const key of [barcode, code]) if (key !== "" && !exact.has(key)) exact.set(key, p);
  });
  return { products, keys, exact };
}

/**
 * The index with products put in the places of the ones with their ids
 * (`places`: id to place); the lists it holds are changed in place. Answers
 * null when a name, code or barcode changed: then the index is built anew.
 */
export function replaceInSearchIndex<P extends SaleProduct>(index: SearchIndex<P>, places: ReadonlyMap<number, number>, changed: readonly P[]) {
  const products = index.products as P[];
  if (changed.some((p) => { const at = places.get(p.id); return at === undefined || !sameKey(products[at], p); })) return null;
  for (const p of changed) {
    const at = places.get(p.id)!;
    const old = products[at];
    products[at] = p;
    for (const key of [lower(p.barcode), lower(p.code)]) if (index.exact.get(key) === old) index.exact.set(key, p);
  }
  // A new identity: whoever searched the old one searches again.
  return { ...index };
}

export function normalizeQuery(text: string): string {
  return lower(text.trim());
}

export interface SearchResult<P> {
  shown: P[];
  total: number;
}

export function searchProducts<P extends SaleProduct>(index: SearchIndex<P>, text: string): SearchResult<P> {
  return matchWithin(index, normalizeQuery(text), null).result;
}

/** The places of the matching products, for narrowing the next search. */
function matchWithin<P extends SaleProduct>(index: SearchIndex<P>, query: string, candidates: readonly number[] | null) {
  const places: number[] = [];
  if (query !== "") {
    if (candidates) {
      for (const i of candidates) if (index.keys[i].includes(query)) places.push(i);
    } else {
      for (let i = 0; i < index.keys.length; i++) if (index.keys[i].includes(query)) places.push(i);
    }
  }
  const shown = places.slice(0, SHOWN_RESULTS).map((i) => index.products[i]);
  return { places, result: { shown, total: places.length } };
}

/**
 * A search over one index that remembers its last query: a query that
 * extends it (the next key stroke) only looks among the last matches.
 */
export function createProductSearch<P extends SaleProduct>(index: SearchIndex<P>) {
  let last: { query: string; places: number[] } | null = null;
  return (text: string): SearchResult<P> => {
    const query = normalizeQuery(text);
    // Whatever contains the longer text contains the shorter one too.
    const narrowed = last !== null && last.query !== "" && query.includes(last.query);
    const { places, result } = matchWithin(index, query, narrowed ? last!.places : null);
    last = { query, places };
    return result;
  };
}

/** What Enter adds: the first product whose barcode or code equals the query, else the first match. */
export function productForEnter<P extends SaleProduct>(index: SearchIndex<P>, text: string): P | undefined {
  const query = normalizeQuery(text);
  if (query === "") return undefined;
  return index.exact.get(query) ?? searchProducts(index, text).shown[0];
}

export function moreResultsText(total: number): string | null {
  return total > SHOWN_RESULTS ? `Nhập thêm ký tự để thu hẹp ${total - SHOWN_RESULTS} kết quả còn lại.` : null;
}
