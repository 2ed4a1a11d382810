import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DraftSaver, type SaveReport } from "./draftSaver";
import { newOpenOrder } from "./openOrders";
import type { OpenOrder } from "./records";

/** A fake database: commands run one at a time in the order they are posted, each after `ms`. */
function fakeStore(ms = 30) {
  const stored = new Map<string, OpenOrder>();
  const log: string[] = [];
  let queue = Promise.resolve();
  const post = <T>(work: () => T) => {
    const done = queue.then(() => new Promise<T>((resolve, reject) => setTimeout(() => {
      try { resolve(work()); } catch (failure) { reject(failure); }
    }, ms)));
    queue = done.then(() => undefined, () => undefined);
    return done;
  };
  return {
    stored,
    log,
    store: {
      save: (order: OpenOrder) => post(() => {
        if (order.customerPhone.includes("x")) throw { message: "Số điện thoại chứa ký tự không hợp lệ." };
        log.push(`save ${order.id}`);
        stored.set(order.id, order);
      }),
      remove: (id: string) => post(() => {
        log.push(`delete ${id}`);
        stored.delete(id);
      }),
    },
    /** The checkout: deletes the order in the same step. */
    checkout: (id: string) => post(() => {
      log.push(`checkout ${id}`);
      stored.delete(id);
    }),
  };
}

const quiet: SaveReport = { failed: () => {}, saved: () => {} };
const orderA = newOpenOrder(1, "a");
const orderB = newOpenOrder(2, "b");

describe("automatic saving", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("saves every order once, 450 ms after the last change", async () => {
    const db = fakeStore();
    const saver = new DraftSaver(db.store, quiet);
    for (let i = 0; i < 5; i++) {
      saver.schedule([{ ...orderA, customerName: "Lan".slice(0, i) }, orderB]);
      await vi.advanceTimersByTimeAsync(100);
    }
    await vi.advanceTimersByTimeAsync(349);
    expect(db.log).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    expect(db.log).toEqual(["save a", "save b"]);
    expect(db.stored.get("a")?.customerName).toBe("Lan");
  });

  it("each save is reported with its order, failed or not, and the chain goes on", async () => {
    const db = fakeStore();
    const reports: string[] = [];
    const saver = new DraftSaver(db.store, {
      failed: (e, order) => reports.push(`${order.id} failed: ${(e as { message: string }).message}`),
      saved: (order) => reports.push(`${order.id} saved ${order.customerPhone}`),
    });
    saver.schedule([{ ...orderA, customerPhone: "09x" }, orderB]);
    await vi.advanceTimersByTimeAsync(500);
    saver.schedule([{ ...orderA, customerPhone: "09" }]);
    await vi.advanceTimersByTimeAsync(500);
    expect(reports).toEqual(["a failed: Số điện thoại chứa ký tự không hợp lệ.", "b saved ", "a saved 09"]);
    expect(db.log).toEqual(["save b", "save a"]);
  });

  it("no save started after a checkout began re-creates the order it deleted", async () => {
    const db = fakeStore(600);
    const saver = new DraftSaver(db.store, quiet);
    saver.schedule([orderA]);
    await vi.advanceTimersByTimeAsync(460);       // step 1 running
    saver.schedule([{ ...orderA, note: "x" }]);
    await vi.advanceTimersByTimeAsync(460);       // step 2 queued behind it
    // The checkout, as the page runs it.
    saver.retire("a");
    saver.cancel();
    const sold = saver.settled().then(() => db.checkout("a"));
    await vi.advanceTimersByTimeAsync(1000);
    saver.schedule([{ ...orderA, note: "typed during the checkout" }]);
    await vi.advanceTimersByTimeAsync(3000);
    await sold;
    expect(db.log).toEqual(["save a", "checkout a"]);
    expect(db.stored.has("a")).toBe(false);
  });

  it("a closed order is not saved again by a step that was already waiting", async () => {
    const db = fakeStore(200);
    const saver = new DraftSaver(db.store, quiet);
    saver.schedule([orderA, orderB]);
    await vi.advanceTimersByTimeAsync(460);
    saver.schedule([orderA, orderB]);
    await vi.advanceTimersByTimeAsync(460);
    await Promise.all([saver.discard(["b"]), vi.advanceTimersByTimeAsync(3000)]);
    expect(db.stored.has("b")).toBe(false);
    expect([...db.stored.keys()]).toEqual(["a"]);
  });

  it("after an undo, what left the list is deleted and what came back is saved", async () => {
    const db = fakeStore();
    const saver = new DraftSaver(db.store, quiet);
    saver.schedule([orderA, orderB]);
    await vi.advanceTimersByTimeAsync(600);
    expect([...db.stored.keys()]).toEqual(["a", "b"]);
    // undo to [a]: b departs
    await Promise.all([saver.discard(["b"]), vi.advanceTimersByTimeAsync(100)]);
    saver.schedule([orderA]);
    await vi.advanceTimersByTimeAsync(600);
    expect([...db.stored.keys()]).toEqual(["a"]);
    // an undo that brings b back stores it again
    saver.restore("b");
    saver.schedule([orderA, orderB]);
    await vi.advanceTimersByTimeAsync(600);
    expect([...db.stored.keys()]).toEqual(["a", "b"]);
  });

  it("the flush cancels the timer, waits for the chain and rejects on the first failure", async () => {
    const db = fakeStore();
    const saver = new DraftSaver(db.store, quiet);
    saver.schedule([orderA]);
    const flushed = saver.flush(() => [orderA, { ...orderB, customerPhone: "x" }]);
    const outcome = flushed.then(() => "resolved", (e) => e.message);
    await vi.advanceTimersByTimeAsync(1000);
    expect(await outcome).toBe("Số điện thoại chứa ký tự không hợp lệ.");
    expect(db.log).toEqual(["save a"]);   // the timer's save never ran; only the flush's
  });
});
