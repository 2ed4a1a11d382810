// The products for sale as the counter holds them, and how a list loaded
// again becomes the one shown: as the few products that differ from the
// list held, so that nothing of 50,000 products is parsed, indexed or
// drawn again on the page's thread when a sale has only lowered two stocks.
import type { SaleProduct } from "./records";
import { rebuildSearchIndex, replaceInSearchIndex, type SearchIndex } from "./search";

export interface Catalogue<P extends SaleProduct> {
  products: readonly P[];
  index: SearchIndex<P>;
  byId: ReadonlyMap<number, P>;
  /** Each product's place in `products`. */
  places: ReadonlyMap<number, number>;
}

/**
 * A list loaded again, against the one loaded before it: the products that
 * are new or differ, and the ids in their new order when that order (or who
 * is in the list) changed, else null.
 */
export interface CatalogueChange<P extends SaleProduct> {
  order: number[] | null;
  changed: P[];
}

export interface SoldLine {
  productId: number;
  quantity: number;
}

const FIELDS = ["id", "name", "code", "barcode", "salePrice", "stock", "unit", "emoji", "coverImageId"] as const;
const sameProduct = (a: SaleProduct, b: SaleProduct) => FIELDS.every((field) => a[field] === b[field]);

/** A catalogue of its own copy of `products`: a product that changes later is replaced in that copy. */
export function makeCatalogue<P extends SaleProduct>(list: readonly P[], previous: Catalogue<P> | null = null): Catalogue<P> {
  const products = [...list];
  const byId = new Map<number, P>();
  const places = new Map<number, number>();
  products.forEach((p, place) => {
    byId.set(p.id, p);
    places.set(p.id, place);
  });
  return { products, index: rebuildSearchIndex(previous?.index ?? null, products), byId, places };
}

export function diffCatalogue<P extends SaleProduct>(before: readonly P[], after: readonly P[]): CatalogueChange<P> {
  const old = new Map<number, P>();
  for (const p of before) old.set(p.id, p);
  const changed = after.filter((p) => {
    const was = old.get(p.id);
    return !was || !sameProduct(was, p);
  });
  const reordered = before.length !== after.length || after.some((p, place) => before[place].id !== p.id);
  return { order: reordered ? after.map((p) => p.id) : null, changed };
}

/** The catalogue with the change applied; the same one when nothing shown differs. */
export function applyCatalogueChange<P extends SaleProduct>(catalogue: Catalogue<P>, change: CatalogueChange<P>): Catalogue<P> {
  const changed = change.changed.filter((p) => {
    const held = catalogue.byId.get(p.id);
    return !held || !sameProduct(held, p);
  });
  if (change.order === null && changed.length === 0) return catalogue;
  if (change.order === null) {
    const index = replaceInSearchIndex(catalogue.index, catalogue.places, changed);
    if (index) {
      const byId = catalogue.byId as Map<number, P>;
      for (const p of changed) byId.set(p.id, p);
      return { ...catalogue, index };
    }
  }
  const fresh = new Map(changed.map((p) => [p.id, p]));
  const order = change.order ?? catalogue.products.map((p) => p.id);
  return makeCatalogue(order.map((id) => fresh.get(id) ?? catalogue.byId.get(id)!), catalogue);
}

/** What a completed sale did to the stock: each sold product with its stock lowered by what was sold. */
export function soldProducts<P extends SaleProduct>(byId: ReadonlyMap<number, P>, lines: readonly SoldLine[]): P[] {
  const sold: P[] = [];
  for (const line of lines) {
    const held = sold.find((p) => p.id === line.productId) ?? byId.get(line.productId);
    if (!held) continue;
    const next = { ...held, stock: held.stock - line.quantity };
    const at = sold.indexOf(held);
    if (at >= 0) sold[at] = next;
    else sold.push(next);
  }
  return sold;
}
