// Cart arithmetic and the stock rules of the counter, over one open order.
import { formatNumber } from "../../shell/inputs/amount";
import { formatMoney } from "./format";
import type { OpenOrder, SaleLine, SaleProduct } from "./records";

/** What the open-order and checkout commands take, so the counter's fields refuse what they would. */
export const SALE_LIMITS = {
  lines: 200,
  quantity: 1_000_000_000,
  unitPrice: 1_000_000_000_000,
  lineTotal: 1_000_000_000_000_000,
  cash: 1_000_000_000_000_000,
} as const;

/** The largest quantity a line's field takes: the stock, the command's limit, and the line total at its price. */
export function quantityMax(stock: number, unitPrice: number): number {
  const byTotal = unitPrice > 0 ? Math.floor(SALE_LIMITS.lineTotal / unitPrice) : SALE_LIMITS.quantity;
  return Math.max(1, Math.min(stock, SALE_LIMITS.quantity, byTotal));
}

/** The largest price a line's field takes: the command's limit, and the line total at its quantity. */
export function priceMax(quantity: number): number {
  const byTotal = quantity > 0 ? Math.floor(SALE_LIMITS.lineTotal / quantity) : SALE_LIMITS.unitPrice;
  return Math.min(SALE_LIMITS.unitPrice, byTotal);
}

/**
 * What the open order's save refuses in its lines, in the order the command
 * checks them, naming the line; null when the lines would pass.
 */
export function lineProblem(items: readonly SaleLine[], nameOf: (productId: number) => string): string | null {
  if (items.length > SALE_LIMITS.lines) return `Đơn có ${items.length} mặt hàng, mỗi đơn được có tối đa ${SALE_LIMITS.lines}.`;
  const seen = new Set<number>();
  for (const line of items) {
    const name = `“${nameOf(line.productId)}”`;
    if (seen.has(line.productId)) return `${name} có hai dòng trong đơn.`;
    seen.add(line.productId);
    if (line.quantity <= 0) return `Dòng ${name} chưa có số lượng.`;
    if (line.quantity > SALE_LIMITS.quantity) return `Số lượng của ${name} vượt quá ${formatNumber(SALE_LIMITS.quantity)}.`;
    if (line.unitPrice <= 0) return `Dòng ${name} chưa có giá bán.`;
    if (line.unitPrice > SALE_LIMITS.unitPrice) return `Giá bán của ${name} vượt quá ${formatMoney(SALE_LIMITS.unitPrice)}.`;
    if (line.quantity * line.unitPrice > SALE_LIMITS.lineTotal) return `Thành tiền của ${name} vượt quá ${formatMoney(SALE_LIMITS.lineTotal)}.`;
  }
  return null;
}

/** A line total the order's save would refuse. */
const totalTooLarge = (product: SaleProduct, quantity: number, unitPrice: number) =>
  quantity * unitPrice > SALE_LIMITS.lineTotal ? `Thành tiền của ${product.name} vượt quá ${formatMoney(SALE_LIMITS.lineTotal)}.` : null;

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
/** The open-order command's own words for one line too many. */
export const tooManyLines = `Mỗi đơn được có tối đa ${SALE_LIMITS.lines} mặt hàng.`;

/** A new line the order's save would refuse: the order already has as many as it takes. */
export const linesFull = (items: readonly SaleLine[]) => items.length >= SALE_LIMITS.lines;

export type CartChange = { ok: true; items: SaleLine[] } | { ok: false; error: string };

export function addProduct(items: readonly SaleLine[], product: SaleProduct): CartChange {
  if (product.stock <= 0) return { ok: false, error: outOfStock(product.name) };
  const existing = items.find((line) => line.productId === product.id);
  if (existing) {
    if (existing.quantity >= product.stock) return { ok: false, error: onlyLeft(product) };
    const tooLarge = totalTooLarge(product, existing.quantity + 1, existing.unitPrice);
    if (tooLarge) return { ok: false, error: tooLarge };
    return { ok: true, items: items.map((line) => (line === existing ? { ...line, quantity: line.quantity + 1 } : line)) };
  }
  if (linesFull(items)) return { ok: false, error: tooManyLines };
  return { ok: true, items: [...items, { productId: product.id, quantity: 1, unitPrice: product.salePrice }] };
}

/** 0 or less removes the line; above the stock is refused. */
export function setQuantity(items: readonly SaleLine[], product: SaleProduct, quantity: number): CartChange {
  if (quantity <= 0) return { ok: true, items: items.filter((line) => line.productId !== product.id) };
  if (quantity > product.stock) return { ok: false, error: onlyLeft(product) };
  const price = items.find((line) => line.productId === product.id)?.unitPrice ?? 0;
  const tooLarge = totalTooLarge(product, quantity, price);
  if (tooLarge) return { ok: false, error: tooLarge };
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
