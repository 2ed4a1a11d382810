// The tabs of open orders: numbering, closing, moving between them and the
// undo stack. Pure: the page keeps the results in its state.
import type { OpenOrder } from "./records";

export const MAX_OPEN_ORDERS = 5;
export const UNDO_LIMIT = 50;
export const TOO_MANY_ORDERS = "Chỉ mở tối đa 5 đơn cùng lúc.";
export const NOTHING_TO_HOLD = "Đơn hàng chưa có sản phẩm để tạm giữ.";

export function orderLabel(number: number): string {
  return `Đơn ${String(number).padStart(2, "0")}`;
}

export function newOpenOrder(number: number, id: string = crypto.randomUUID()): OpenOrder {
  return {
    id,
    label: orderLabel(number),
    customerName: "",
    customerPhone: "",
    note: "",
    paymentMethod: "cash",
    cashReceived: 0,
    items: [],
  };
}

/** The active order: the one with the active id, else the first. */
export function activeOrderOf(orders: readonly OpenOrder[], activeId: string | null): OpenOrder | undefined {
  return orders.find((order) => order.id === activeId) ?? orders[0];
}

export type Step = { ok: true; orders: OpenOrder[]; activeId: string } | { ok: false; error: string };

/** Appends a new order numbered with the count after adding it. */
export function openNewOrder(orders: readonly OpenOrder[], makeId?: () => string): Step {
  if (orders.length >= MAX_OPEN_ORDERS) return { ok: false, error: TOO_MANY_ORDERS };
  const order = newOpenOrder(orders.length + 1, makeId?.());
  return { ok: true, orders: [...orders, order], activeId: order.id };
}

/** Leaves the active order waiting and opens a new one. */
export function holdActiveOrder(orders: readonly OpenOrder[], activeId: string | null, makeId?: () => string): Step {
  const active = activeOrderOf(orders, activeId);
  if (!active || active.items.length === 0) return { ok: false, error: NOTHING_TO_HOLD };
  return openNewOrder(orders, makeId);
}

/**
 * The list after closing one order: the rest numbered anew from 1 (or one
 * new order when none remains) and the order that becomes active.
 */
export function closeOrder(
  orders: readonly OpenOrder[],
  activeId: string | null,
  closedId: string,
  makeId?: () => string,
): { orders: OpenOrder[]; activeId: string } {
  const index = orders.findIndex((order) => order.id === closedId);
  const wasActive = activeOrderOf(orders, activeId)?.id === closedId;
  const rest = orders.filter((order) => order.id !== closedId);
  if (rest.length === 0) {
    const fresh = newOpenOrder(1, makeId?.());
    return { orders: [fresh], activeId: fresh.id };
  }
  const renumbered = rest.map((order, i) => ({ ...order, label: orderLabel(i + 1) }));
  let nextActive: string;
  if (wasActive) nextActive = renumbered[Math.max(0, index - 1)].id;
  else nextActive = activeOrderOf(renumbered, activeId)!.id;
  return { orders: renumbered, activeId: nextActive };
}

/** The list after a completed checkout: the rest keep their labels. */
export function dropCheckedOut(orders: readonly OpenOrder[], soldId: string, makeId?: () => string): OpenOrder[] {
  const rest = orders.filter((order) => order.id !== soldId);
  return rest.length > 0 ? rest : [newOpenOrder(1, makeId?.())];
}

/** The id of the tab `offset` places from the active one, cyclic. */
export function cycleTab(orders: readonly OpenOrder[], activeId: string | null, offset: 1 | -1): string | null {
  if (orders.length === 0) return null;
  const current = Math.max(0, orders.findIndex((order) => order.id === activeId));
  return orders[(current + offset + orders.length) % orders.length].id;
}

/** Merges changes into the active order. */
export function mergeIntoActive(
  orders: readonly OpenOrder[],
  activeId: string | null,
  changes: Partial<Omit<OpenOrder, "id">>,
): OpenOrder[] {
  const active = activeOrderOf(orders, activeId);
  if (!active) return [...orders];
  return orders.map((order) => (order.id === active.id ? { ...order, ...changes } : order));
}

/** The undo stack with one more list on top, keeping the newest 50. */
export function pushUndo(stack: readonly OpenOrder[][], orders: OpenOrder[]): OpenOrder[][] {
  const next = [...stack, orders];
  return next.length > UNDO_LIMIT ? next.slice(next.length - UNDO_LIMIT) : next;
}

export interface UndoResult {
  stack: OpenOrder[][];
  orders: OpenOrder[];
  activeId: string | null;
  /** Orders of the current list that the restored one no longer holds: the database must drop them too. */
  departed: string[];
  /** Orders the restored list brings back. */
  returned: string[];
}

export function undo(stack: readonly OpenOrder[][], current: readonly OpenOrder[], activeId: string | null): UndoResult | null {
  if (stack.length === 0) return null;
  const orders = stack[stack.length - 1];
  const restoredIds = new Set(orders.map((order) => order.id));
  const currentIds = new Set(current.map((order) => order.id));
  return {
    stack: stack.slice(0, -1),
    orders,
    activeId: orders.some((order) => order.id === activeId) ? activeId : (orders[0]?.id ?? null),
    departed: current.filter((order) => !restoredIds.has(order.id)).map((order) => order.id),
    returned: orders.filter((order) => !currentIds.has(order.id)).map((order) => order.id),
  };
}
