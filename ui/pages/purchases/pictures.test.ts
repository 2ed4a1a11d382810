import { describe, expect, it } from "vitest";
import type { ProductImageData } from "../../shell/records";
import { createPictureLoader } from "./pictures";

function harness(concurrency = 2) {
  const pending = new Map<number, { resolve: (d: ProductImageData) => void; reject: (e: unknown) => void }>();
  const released: string[] = [];
  let changes = 0;
  const loader = createPictureLoader({
    concurrency,
    read: (imageId) => new Promise((resolve, reject) => pending.set(imageId, { resolve, reject })),
    makeUrl: (data) => `blob:${data.bytes[0]}`,
    releaseUrl: (url) => released.push(url),
    onChange: () => changes++,
  });
  const settle = () => new Promise((r) => setTimeout(r, 0));
  const answer = async (imageId: number) => {
    pending.get(imageId)!.resolve({ mimeType: "image/png", bytes: [imageId] });
    pending.delete(imageId);
    await settle();
  };
  const fail = async (imageId: number) => {
    pending.get(imageId)!.reject({ code: "not_found", message: "missing" });
    pending.delete(imageId);
    await settle();
  };
  return { loader, pending, released, answer, fail, changes: () => changes };
}

describe("picture loader", () => {
  it("reads a few at a time, in the order asked, and each picture once", async () => {
    const h = harness(2);
    h.loader.want([1, 2, 3, 4]);
    h.loader.want([2, 3]);
    expect([...h.pending.keys()]).toEqual([1, 2]);
    await h.answer(1);
    expect([...h.pending.keys()]).toEqual([2, 3]);
    expect(h.loader.stateOf(1)).toEqual({ status: "loaded", url: "blob:1" });
    expect(h.loader.stateOf(4)).toEqual({ status: "pending" });
  });

  it("a failed picture is marked failed and the others still load", async () => {
    const h = harness(1);
    h.loader.want([7, 8]);
    await h.fail(7);
    expect(h.loader.stateOf(7)).toEqual({ status: "failed" });
    await h.answer(8);
    expect(h.loader.stateOf(8)).toEqual({ status: "loaded", url: "blob:8" });
    expect(h.changes()).toBe(2);
    h.loader.want([7]); // a failed one is not read again on every render
    expect(h.pending.size).toBe(0);
  });

  it("dispose releases every address, also those of reads that end later", async () => {
    const h = harness(1);
    h.loader.want([1, 2, 3]);
    await h.answer(1);
    h.loader.dispose();
    expect(h.released).toEqual(["blob:1"]);
    await h.answer(2);
    expect(h.released).toEqual(["blob:1", "blob:2"]);
    expect(h.pending.size).toBe(0); // 3 was never started
    expect(h.loader.stateOf(2)).toBeUndefined();
  });
});
