import { describe, expect, it } from "vitest";
import {
  TOO_MANY_ORDERS,
  NOTHING_TO_HOLD,
  closeOrder,
  cycleTab,
  dropCheckedOut,
  holdActiveOrder,
  newOpenOrder,
  openNewOrder,
  orderLabel,
  pushUndo,
  undo,
} from "./openOrders";
import type { OpenOrder } from "./records";

let seq = 0;
const makeId = () => `id-${++seq}`;
const tabs = (n: number): OpenOrder[] => Array.from({ length: n }, (_, i) => newOpenOrder(i + 1, `t${i + 1}`));
const labels = (orders: OpenOrder[]) => orders.map((o) => o.label);

describe("tab numbering", () => {
  it.each([[1, "Đơn 01"], [5, "Đơn 05"], [12, "Đơn 12"]])("%d is %s", (n, label) => {
    expect(orderLabel(n)).toBe(label);
  });

  it("a new order takes the count after adding it, even when that label is in use", () => {
    const afterCheckout = [newOpenOrder(1, "a"), newOpenOrder(3, "c")];
    const step = openNewOrder(afterCheckout, makeId);
    expect(step.ok && labels(step.orders)).toEqual(["Đơn 01", "Đơn 03", "Đơn 03"]);
  });

  it("a sixth order is refused by New and by Hold; Hold needs a line", () => {
    expect(openNewOrder(tabs(5), makeId)).toEqual({ ok: false, error: TOO_MANY_ORDERS });
    const full = tabs(5);
    full[0].items = [{ productId: 1, quantity: 1, unitPrice: 10 }];
    expect(holdActiveOrder(full, "t1", makeId)).toEqual({ ok: false, error: TOO_MANY_ORDERS });
    expect(holdActiveOrder(tabs(2), "t1", makeId)).toEqual({ ok: false, error: NOTHING_TO_HOLD });
  });
});

describe("closing a tab", () => {
  it.each([
    // closed, active before, labels after, active after
    ["t2", "t2", ["Đơn 01", "Đơn 02"], "t1"],
    ["t1", "t1", ["Đơn 01", "Đơn 02"], "t2"],
    ["t2", "t3", ["Đơn 01", "Đơn 02"], "t3"],
    ["t3", "t3", ["Đơn 01", "Đơn 02"], "t2"],
  ])("closing %s with %s active", (closed, active, after, nextActive) => {
    const result = closeOrder(tabs(3), active, closed, makeId);
    expect(labels(result.orders)).toEqual(after);
    expect(result.activeId).toBe(nextActive);
  });

  it("the former third carries the second label", () => {
    const result = closeOrder(tabs(3), "t1", "t2", makeId);
    expect(result.orders.map((o) => [o.id, o.label])).toEqual([["t1", "Đơn 01"], ["t3", "Đơn 02"]]);
  });

  it("closing the only order leaves one new empty Đơn 01", () => {
    const result = closeOrder(tabs(1), "t1", "t1", () => "fresh");
    expect(result.orders).toEqual([newOpenOrder(1, "fresh")]);
    expect(result.activeId).toBe("fresh");
  });

  it("a checkout keeps the labels of the others, or leaves a new Đơn 01", () => {
    expect(labels(dropCheckedOut(tabs(3), "t2"))).toEqual(["Đơn 01", "Đơn 03"]);
    expect(dropCheckedOut(tabs(1), "t1", () => "n")).toEqual([newOpenOrder(1, "n")]);
  });
});

describe("moving between tabs", () => {
  it.each([
    ["t1", 1, "t2"], ["t3", 1, "t1"], ["t1", -1, "t3"], ["missing", 1, "t2"],
  ] as const)("from %s by %d goes to %s", (from, offset, to) => {
    expect(cycleTab(tabs(3), from, offset)).toBe(to);
  });
});

describe("undo stack", () => {
  it("keeps the newest 50: after 60 edits, 50 undos reach the tenth edit and a 51st does nothing", () => {
    let stack: OpenOrder[][] = [];
    let current = [newOpenOrder(1, "a")];
    for (let edit = 1; edit <= 60; edit++) {
      stack = pushUndo(stack, current);
      current = [{ ...current[0], note: `edit ${edit}` }];
    }
    for (let i = 0; i < 50; i++) {
      const step = undo(stack, current, "a")!;
      stack = step.stack;
      current = step.orders;
    }
    expect(current[0].note).toBe("edit 10");
    expect(undo(stack, current, "a")).toBeNull();
  });

  it("names the orders that leave and come back, and falls back to the first tab", () => {
    const before = tabs(2);
    const now = [...tabs(1), newOpenOrder(2, "new")];
    const step = undo([before], now, "new")!;
    expect(step.departed).toEqual(["new"]);
    expect(step.returned).toEqual(["t2"]);
    expect(step.activeId).toBe("t1");
  });
});
