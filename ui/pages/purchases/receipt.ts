// The receipt being typed: its lines, their validity and totals, the product
// search and which line the keyboard points at.
import type { PurchaseProduct } from "../../shell/records";

export interface ReceiptLine {
  productId: number;
  quantity: number;
  unitCost: number;
}

export const SHOWN_HITS = 6;
export const MAX_QUANTITY = 1_000_000_000;
export const MAX_COST = 1_000_000_000_000;

/** A product added again raises its line by one; a new line takes the latest cost (0: none yet). */
export function addProduct(lines: readonly ReceiptLine[], product: PurchaseProduct): ReceiptLine[] {
  if (lines.some((line) => line.productId === product.id))
    return lines.map((line) => (line.productId === product.id ? { ...line, quantity: line.quantity + 1 } : line));
  return [...lines, { productId: product.id, quantity: 1, unitCost: product.latestCost }];
}

export const quantityFieldId = (productId: number) => `purchase-quantity-${productId}`;
export const costFieldId = (productId: number) => `purchase-cost-${productId}`;

/** A line as the receipt may count it: a field that refuses its text holds no value (counted as 0). */
export function lineAsShown(line: ReceiptLine, isRefused: (fieldId: string) => boolean): ReceiptLine {
  const quantityRefused = isRefused(quantityFieldId(line.productId));
  const costRefused = isRefused(costFieldId(line.productId));
  if (!quantityRefused && !costRefused) return line;
  return { ...line, quantity: quantityRefused ? 0 : line.quantity, unitCost: costRefused ? 0 : line.unitCost };
}

export const isLineInvalid = (line: ReceiptLine) => !(line.quantity > 0) || !(line.unitCost > 0);

/** The line total, or null while the line cannot have one. */
export const lineTotal = (line: ReceiptLine) => (isLineInvalid(line) ? null : line.quantity * line.unitCost);

export interface ReceiptTotals {
  /** Null while a line is invalid. */
  total: number | null;
  totalQuantity: number;
  invalidCount: number;
}

export function receiptTotals(lines: readonly ReceiptLine[]): ReceiptTotals {
  let total = 0;
  let totalQuantity = 0;
  let invalidCount = 0;
  for (const line of lines) {
    totalQuantity += line.quantity;
    if (isLineInvalid(line)) invalidCount++;
    else total += line.quantity * line.unitCost;
  }
  return { total: invalidCount > 0 ? null : total, totalQuantity, invalidCount };
}

export function canSubmit(lines: readonly ReceiptLine[], purchaseDate: string, submitting: boolean): boolean {
  return lines.length > 0 && !lines.some(isLineInvalid) && purchaseDate !== "" && !submitting;
}

// Vietnamese has no case rule of its own (only Turkish, Azeri and
// Lithuanian do), so this is toLocaleLowerCase("vi"), several times faster.
const lower = (text: string) => text.toLowerCase();
export const searchKey = (text: string) => lower(text.trim());

export interface ProductIndex {
  products: readonly PurchaseProduct[];
  /** name, code and barcode lower-cased, split by a character no key holds. */
  keys: string[];
  codes: string[];
}

/** Built once per product list, so a key stroke only scans. */
export function buildProductIndex(products: readonly PurchaseProduct[]): ProductIndex {
  return {
    products,
    keys: products.map((p) => lower(`${p.name}\u0000${p.code}\u0000${p.barcode}`)),
    codes: products.map((p) => lower(p.code)),
  };
}

export interface Hits {
  shown: PurchaseProduct[];
  total: number;
}

/** Every product matches an empty key; the order is the list's. */
export function findHits(index: ProductIndex, text: string, limit = SHOWN_HITS): Hits {
  const key = searchKey(text);
  const shown: PurchaseProduct[] = [];
  let total = 0;
  for (let i = 0; i < index.keys.length; i++) {
    if (key !== "" && !index.keys[i].includes(key)) continue;
    if (shown.length < limit) shown.push(index.products[i]);
    total++;
  }
  return { shown, total };
}

/**
 * Hits for a key typed one character at a time: a key that extends the last
 * one scans only the products the last one matched.
 */
export function createHitFinder(index: ProductIndex, limit = SHOWN_HITS) {
  let lastKey = "";
  let lastMatches: number[] | null = null;
  return (text: string): Hits => {
    const key = searchKey(text);
    const from = lastMatches !== null && key.startsWith(lastKey) ? lastMatches : null;
    const matches: number[] = [];
    if (from) {
      for (const i of from) if (index.keys[i].includes(key)) matches.push(i);
    } else {
      for (let i = 0; i < index.keys.length; i++) if (key === "" || index.keys[i].includes(key)) matches.push(i);
    }
    lastKey = key;
    lastMatches = matches;
    return { shown: matches.slice(0, limit).map((i) => index.products[i]), total: matches.length };
  };
}

/**
 * What Enter in the search field adds: the first product whose barcode is the
 * trimmed text or whose code is the key; else the one hit when there is
 * exactly one; else nothing.
 */
export function productForEnter(index: ProductIndex, text: string): PurchaseProduct | null {
  const key = searchKey(text);
  if (key === "") return null;
  const trimmed = text.trim();
  for (let i = 0; i < index.products.length; i++) {
    if (index.products[i].barcode === trimmed || index.codes[i] === key) return index.products[i];
  }
  const hits = findHits(index, text, 1);
  return hits.total === 1 ? hits.shown[0] : null;
}

/** The line the keyboard points at: the chosen one while it exists, else the first. */
export function effectiveSelection(lines: readonly ReceiptLine[], selected: number | null): number | null {
  if (selected !== null && lines.some((line) => line.productId === selected)) return selected;
  return lines[0]?.productId ?? null;
}

/** One line up or down, stopping at the ends. */
export function moveSelection(lines: readonly ReceiptLine[], selected: number | null, step: 1 | -1): number | null {
  const current = effectiveSelection(lines, selected);
  if (current === null) return null;
  const index = lines.findIndex((line) => line.productId === current);
  return lines[Math.min(lines.length - 1, Math.max(0, index + step))].productId;
}

export function changeLine(lines: readonly ReceiptLine[], productId: number, change: Partial<ReceiptLine>): ReceiptLine[] {
  return lines.map((line) => (line.productId === productId ? { ...line, ...change } : line));
}

/** The + and - keys: one step, never below 0 nor above the field's maximum. */
export function stepQuantity(lines: readonly ReceiptLine[], productId: number, step: 1 | -1): ReceiptLine[] {
  return lines.map((line) =>
    line.productId === productId
      ? { ...line, quantity: Math.min(MAX_QUANTITY, Math.max(0, line.quantity + step)) }
      : line,
  );
}
