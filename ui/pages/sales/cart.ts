// Cart arithmetic and the stock rules of the counter, over one open order.
import type { OpenOrder, SaleLine, SaleProduct } from "./records";

export interface ListedLine {
  line: SaleLine;
  product: SaleProduct;
}

/** The lines (an order's items) whose product is still for sale, in the order's order. */
export function listedLines<P extends SaleProduct>(items: readonly SaleLine[] | undefined, productsById: ReadonlyMap<number, P>) {
  const listed: { line: SaleLine; product: P }[] = [];
  for (const line of items ?? []) {
    const product = productsById.get(line.productId);
    if (product) listed.push({ line, product });
  }
  return listed;
}

/** Every line counts, listed or not: they all go to the checkout. */
export function orderTotal(order: OpenOrder | undefined): number {
  return (order?.items ?? []).reduce((sum, line) => sum + line.quantity * line.unitPrice, 0);
}

export const hasInvalidLine = (order: OpenOrder) => order.items.some((line) => line.quantity <= 0 || line.unitPrice <= 0);

export const outOfStock = (name: string) => `${name} đã hết hàng.`;
export const onlyLeft = (product: SaleProduct) => `${product.name} chỉ còn ${product.stock} ${product.unit}.`;

export type CartChange = { ok: true; items: SaleLine[] } | { ok: false; error: string };

export function addProduct(items: readonly SaleLine[], product: SaleProduct): CartChange {
  if (product.stock <= 0) return { ok: false, error: outOfStock(product.name) };
  const existing = items.find((line) => line.productId === product.id);
  if (existing) {
    if (existing.quantity >= product.stock) return { ok: false, error: onlyLeft(product) };
    return { ok: true, items: items.map((line) => (line === existing ? { ...line, quantity: line.quantity + 1 } : line)) };
  }
  return { ok: true, items: [...items, { productId: product.id, quantity: 1, unitPrice: product.salePrice }] };
}

/** 0 or less removes the line; above the stock is refused. */
export function setQuantity(items: readonly SaleLine[], product: SaleProduct, quantity: number): CartChange {
  if (quantity <= 0) return { ok: true, items: items.filter((line) => line.productId !== product.id) };
  if (quantity > product.stock) return { ok: false, error: onlyLeft(product) };
  return { ok: true, items: items.map((line) => (line.productId === product.id ? { ...line, quantity } : line)) };
}

export function setPrice(items: readonly SaleLine[], productId: number, unitPrice: number): SaleLine[] {
  return items.map((line) => (line.productId === productId ? { ...line, unitPrice } : line));
}

/** Moves the selection by a key, stopping at the ends. */
export function moveSelection(ids: readonly number[], selected: number | null, key: "next" | "previous" | "first" | "last"): number | null {
  if (ids.length === 0) return null;
  const index = selected === null ? -1 : ids.indexOf(selected);
  switch (key) {
    case "first":
      return ids[0];
    case "last":
      return ids[ids.length - 1];
    case "next":
      return ids[Math.min(ids.length - 1, index + 1)];
    case "previous":
      return ids[Math.max(0, index - 1)];
  }
}

/** The line shown as selected: the chosen one while listed, else the first. */
export function shownSelection(ids: readonly number[], selected: number | null): number | null {
  if (selected !== null && ids.includes(selected)) return selected;
  return ids[0] ?? null;
}
