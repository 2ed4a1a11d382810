import { describe, expect, it } from "vitest";
import { CatalogueWorkerState } from "./catalogueWorkerState";
import type { CatalogueReply } from "./catalogueSource";
import type { SaleProduct } from "./records";
import type { SoldLine } from "./saleCatalogue";

const p = (id: number, stock = 5): SaleProduct => ({
  id, name: `Sản phẩm ${id}`, code: `SP${id}`, barcode: `89${id}`, salePrice: 1000, stock, unit: "Cái", emoji: "", coverImageId: null,
});
const FAILURE = { code: "INTERNAL_ERROR", message: "x" };

/** What the test does, in order: a request to the worker, or the answer to its oldest unanswered read. */
type Step = { load: number } | { sold: SoldLine[] } | { answer: SaleProduct[] } | { fail: unknown };
/** What the worker did, in order: a read of the list, or a reply to the page. */
type Event = "read" | CatalogueReply;

async function run(steps: Step[]): Promise<Event[]> {
  const events: Event[] = [];
  const reads: { resolve: (list: SaleProduct[]) => void; reject: (failure: unknown) => void }[] = [];
  const state = new CatalogueWorkerState(
    () => {
      events.push("read");
      return new Promise((resolve, reject) => reads.push({ resolve, reject }));
    },
    (reply) => events.push(reply),
  );
  // Every promise the step started has run once a task has passed.
  const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
  for (const step of steps) {
    if ("load" in step) state.take({ kind: "load", id: step.load });
    else if ("sold" in step) state.take({ kind: "sold", lines: step.sold });
    else {
      const read = reads.shift();
      if (!read) throw new Error("no read is waiting");
      if ("answer" in step) read.resolve(step.answer);
      else read.reject(step.fail);
    }
    await settled();
  }
  expect(reads).toHaveLength(0);
  return events;
}

describe("the catalogue worker's answers", () => {
  it.each<[string, Step[], Event[]]>([
    [
      "a first load whole, a later one as what changed",
      [{ load: 1 }, { answer: [p(1), p(2)] }, { load: 2 }, { answer: [p(1), p(2, 4), p(3)] }],
      ["read", { id: 1, sold: 0, full: [p(1), p(2)] }, "read", { id: 2, sold: 0, change: { order: [1, 2, 3], changed: [p(2, 4), p(3)] } }],
    ],
    [
      "a sale during the first load: the list is read again and the later one answered",
      [{ load: 1 }, { sold: [{ productId: 2, quantity: 1 }] }, { answer: [p(1), p(2)] }, { answer: [p(1), p(2, 4)] }],
      ["read", "read", { id: 1, sold: 1, full: [p(1), p(2, 4)] }],
    ],
    [
      "a sale during a later load: read again, and answered against the held list with the sale counted",
      [
        { load: 1 }, { answer: [p(1), p(2)] },
        { load: 2 }, { sold: [{ productId: 2, quantity: 1 }] }, { answer: [p(1), p(2)] }, { answer: [p(1), p(2, 4)] },
      ],
      ["read", { id: 1, sold: 0, full: [p(1), p(2)] }, "read", "read", { id: 2, sold: 1, change: { order: null, changed: [] } }],
    ],
    [
      "two sales during one load, one between its reads: read until no sale came",
      [
        { load: 1 }, { sold: [{ productId: 1, quantity: 1 }] }, { answer: [p(1)] },
        { sold: [{ productId: 1, quantity: 1 }] }, { answer: [p(1, 4)] }, { answer: [p(1, 3)] },
      ],
      ["read", "read", "read", { id: 1, sold: 2, full: [p(1, 3)] }],
    ],
    [
      "a sale while no load runs is counted into the held list",
      [{ load: 1 }, { answer: [p(1), p(2)] }, { sold: [{ productId: 2, quantity: 3 }, { productId: 9, quantity: 1 }] }, { load: 2 }, { answer: [p(1), p(2, 2)] }],
      ["read", { id: 1, sold: 0, full: [p(1), p(2)] }, "read", { id: 2, sold: 1, change: { order: null, changed: [] } }],
    ],
    [
      "a sale before any list changes nothing: the first load is read once, whole",
      [{ sold: [{ productId: 1, quantity: 1 }] }, { load: 1 }, { answer: [p(1, 4)] }],
      ["read", { id: 1, sold: 1, full: [p(1, 4)] }],
    ],
    [
      "two loads asked at once: the second is read after the first is answered, against it",
      [{ load: 1 }, { load: 2 }, { answer: [p(1)] }, { answer: [p(1, 4)] }],
      ["read", { id: 1, sold: 0, full: [p(1)] }, "read", { id: 2, sold: 0, change: { order: null, changed: [p(1, 4)] } }],
    ],
    [
      "a failed load answers its failure and keeps the held list",
      [{ load: 1 }, { answer: [p(1)] }, { load: 2 }, { fail: FAILURE }, { load: 3 }, { answer: [p(1), p(2)] }],
      ["read", { id: 1, sold: 0, full: [p(1)] }, "read", { id: 2, failure: FAILURE }, "read", { id: 3, sold: 0, change: { order: [1, 2], changed: [p(2)] } }],
    ],
    [
      "a failed first load: the next one is answered whole",
      [{ load: 1 }, { fail: FAILURE }, { load: 2 }, { answer: [p(1)] }],
      ["read", { id: 1, failure: FAILURE }, "read", { id: 2, sold: 0, full: [p(1)] }],
    ],
    [
      "two loads queued, the first fails: the second is still read",
      [{ load: 1 }, { load: 2 }, { fail: FAILURE }, { answer: [p(1)] }],
      ["read", { id: 1, failure: FAILURE }, "read", { id: 2, sold: 0, full: [p(1)] }],
    ],
    [
      "a sale during a load that fails: the held list keeps the sale",
      [
        { load: 1 }, { answer: [p(1)] },
        { load: 2 }, { sold: [{ productId: 1, quantity: 2 }] }, { fail: FAILURE },
        { load: 3 }, { answer: [p(1, 3)] },
      ],
      ["read", { id: 1, sold: 0, full: [p(1)] }, "read", { id: 2, failure: FAILURE }, "read", { id: 3, sold: 1, change: { order: null, changed: [] } }],
    ],
  ])("%s", async (_name, steps, events) => {
    expect(await run(steps)).toEqual(events);
  });
});
