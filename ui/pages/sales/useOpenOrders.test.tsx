// The checkout as the open orders see it, against a fake program whose
// answers the test holds back: what it waits for, and what it never lets
// the automatic saving write.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { cleanup, render } from "../../test/render";
import { installProgram, removeProgram } from "../../test/fakeProgram";
import { AUTOSAVE_DELAY_MS } from "./timing";
import { newOpenOrder } from "./openOrders";
import type { OpenOrder } from "./records";
import { useOpenOrders, type OpenOrdersApi } from "./useOpenOrders";

interface Call {
  name: string;
  args: Record<string, unknown>;
  answer: (reply: { ok: true; value: unknown } | { ok: false; error: unknown }) => void;
}

let calls: Call[] = [];
/** Commands the test answers itself; every other one succeeds at once. */
let heldBack: Set<string> = new Set();
let orders: OpenOrdersApi;
let failures: unknown[] = [];

const STORED: OpenOrder = { ...newOpenOrder(1, "order-a"), items: [{ productId: 7, quantity: 2, unitPrice: 5000 }] };
const SOLD = { id: 41, code: "HD000041", total: 10000 };

beforeEach(() => {
  calls = [];
  heldBack = new Set();
  failures = [];
  vi.useFakeTimers();
  installProgram(
    ({ name, args }) =>
      new Promise<string>((resolve) => {
        const call: Call = { name, args: JSON.parse(args), answer: (reply) => resolve(JSON.stringify(reply)) };
        calls.push(call);
        if (!heldBack.has(name)) call.answer({ ok: true, value: name === "sale_checkout" ? SOLD : null });
      }),
  );
});

afterEach(() => {
  cleanup();
  removeProgram();
  vi.useRealTimers();
});

function Probe() {
  orders = useOpenOrders({ failed: (failure) => failures.push(failure), saved: () => undefined });
  return null;
}

function open() {
  render(<Probe />);
  act(() => orders.setLoaded([STORED]));
}

/** Moves the clock on by `ms`, running the timers due and the answers they lead to. */
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms).then(() => undefined));
const namesOf = (list: Call[]) => list.map((c) => c.name);
const savesOf = (id: string, list = calls) =>
  list.filter((c) => c.name === "sale_draft_save" && (c.args.input as OpenOrder).id === id);

describe("useOpenOrders.checkout", () => {
  it("waits for a save already posted, then records the sale and drops the order", async () => {
    open();
    heldBack.add("sale_draft_save");
    await wait(AUTOSAVE_DELAY_MS + 100);
    expect(namesOf(calls)).toEqual(["sale_draft_save"]);

    let sold: unknown;
    let done!: Promise<void>;
    act(() => {
      done = orders.checkout(orders.activeNow()!).then((order) => void (sold = order));
    });
    await wait(50);
    expect(namesOf(calls)).toEqual(["sale_draft_save"]); // the checkout waits for the save in flight
    heldBack.clear();
    await act(async () => {
      calls[0].answer({ ok: true, value: null });
      await done;
    });

    expect(sold).toEqual(SOLD);
    const checkout = calls.find((c) => c.name === "sale_checkout")!;
    expect(checkout.args.input).toEqual({
      draftId: "order-a", customerName: "", customerPhone: "", note: "", paymentMethod: "cash", cashReceived: 0,
      items: STORED.items,
    });
    expect(orders.orders.map((o) => o.label)).toEqual(["Đơn 01"]);
    expect(orders.orders[0].id).not.toBe("order-a");
    expect(orders.canUndo).toBe(false);
  });

  it("never saves the order again once its checkout is posted, though it was edited meanwhile", async () => {
    open();
    act(() => orders.updateActiveOrder({ note: "trước" })); // a save due in 450 ms
    heldBack.add("sale_checkout");
    let done!: Promise<void>;
    act(() => {
      done = orders.checkout(orders.activeNow()!).then(() => undefined);
    });
    await wait(0);
    expect(namesOf(calls)).toEqual(["sale_checkout"]);
    act(() => orders.updateActiveOrder({ note: "trong lúc thanh toán" }));
    await wait(AUTOSAVE_DELAY_MS + 100);
    await act(async () => {
      calls[0].answer({ ok: true, value: SOLD });
      await done;
    });
    await wait(AUTOSAVE_DELAY_MS + 100);

    expect(savesOf("order-a")).toEqual([]);
    expect(savesOf(orders.orders[0].id)).not.toEqual([]); // the new empty order is stored
  });

  it("keeps a refused order in its tab, saves it again and rejects with the refusal", async () => {
    open();
    const refusal = { code: "VALIDATION_ERROR", message: "Nước suối chỉ còn 1 Chai. Vui lòng giảm số lượng." };
    heldBack.add("sale_checkout");
    let rejected: unknown;
    let done!: Promise<void>;
    act(() => {
      done = orders.checkout(orders.activeNow()!).then(() => undefined, (failure) => void (rejected = failure));
    });
    await wait(0);
    await act(async () => {
      calls.find((c) => c.name === "sale_checkout")!.answer({ ok: false, error: refusal });
      await done;
    });

    expect(rejected).toEqual(refusal);
    expect(orders.orders.map((o) => o.id)).toEqual(["order-a"]);
    const before = calls.length;
    await wait(AUTOSAVE_DELAY_MS + 100);
    expect(savesOf("order-a", calls.slice(before))).toHaveLength(1);
    expect(failures).toEqual([]);
  });
});
