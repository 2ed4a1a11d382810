import { describe, expect, it } from "vitest";
import { PictureCache, type PictureBytes, type PictureState } from "./pictureCache";

// A cache over a fake program: every fetch waits until the test answers it.
function harness(options: { capacity?: number; concurrency?: number } = {}) {
  const pending = new Map<number, { resolve: (p: PictureBytes) => void; reject: (e: unknown) => void }>();
  const asked: number[] = [];
  const live = new Set<string>();
  let made = 0;
  const cache = new PictureCache({
    ...options,
    load: (id) =>
      new Promise<PictureBytes>((resolve, reject) => {
        asked.push(id);
        pending.set(id, { resolve, reject });
      }),
    createUrl: () => {
      const url = `blob:${++made}`;
      live.add(url);
      return url;
    },
    revokeUrl: (url) => {
      expect(live.delete(url)).toBe(true); // released once, and only what was made
    },
  });
  const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
  const answer = async (id: number) => {
    pending.get(id)!.resolve({ mimeType: "image/png", bytes: new Uint8Array([137, 80]) });
    pending.delete(id);
    await flush();
  };
  const fail = async (id: number) => {
    pending.get(id)!.reject({ code: "NOT_FOUND", message: "Không tìm thấy ảnh." });
    pending.delete(id);
    await flush();
  };
  const watch = (id: number) => {
    const seen: PictureState[] = [];
    const stop = cache.watch(id, (state) => seen.push(state));
    return { seen, stop, last: () => seen[seen.length - 1] };
  };
  return { cache, asked, live, answer, fail, watch, flush };
}

describe("PictureCache", () => {
  it("fetches a few at a time, in the order asked", async () => {
    const h = harness({ concurrency: 2 });
    for (const id of [1, 2, 3, 4]) h.watch(id);
    expect(h.asked).toEqual([1, 2]);
    await h.answer(2);
    expect(h.asked).toEqual([1, 2, 3]);
  });

  it("one fetch serves every watcher of a picture", async () => {
    const h = harness();
    const card = h.watch(1);
    const form = h.watch(1);
    await h.answer(1);
    expect(h.asked).toEqual([1]);
    expect(card.last()).toEqual({ status: "ready", url: "blob:1" });
    expect(form.last()).toEqual({ status: "ready", url: "blob:1" });
    expect(h.watch(1).seen).toEqual([{ status: "ready", url: "blob:1" }]);
  });

  it("a picture left before its fetch started is never fetched", async () => {
    const h = harness({ concurrency: 1 });
    h.watch(1);
    const leaving = h.watch(2);
    h.watch(3);
    leaving.stop();
    await h.answer(1);
    await h.answer(3);
    expect(h.asked).toEqual([1, 3]);
    expect(h.cache.peek(2)).toBeUndefined();
  });

  it("a failed fetch ends as failed and nothing else is disturbed", async () => {
    const h = harness();
    const broken = h.watch(1);
    const fine = h.watch(2);
    await h.fail(1);
    await h.answer(2);
    expect(broken.last()).toEqual({ status: "failed" });
    expect(fine.last()).toEqual({ status: "ready", url: "blob:1" });
  });

  it("keeps at most its capacity, releasing the least recently used unwatched addresses", async () => {
    const h = harness({ capacity: 2, concurrency: 1 });
    for (const id of [1, 2, 3]) {
      const w = h.watch(id);
      await h.answer(id);
      w.stop();
    }
    expect(h.live.size).toBe(2);
    expect(h.cache.peek(1)).toBeUndefined();
    expect(h.cache.peek(3)?.status).toBe("ready");
  });

  it("never releases an address that is on screen, even beyond its capacity", async () => {
    const h = harness({ capacity: 1, concurrency: 3 });
    const shown = [1, 2, 3].map((id) => h.watch(id));
    for (const id of [1, 2, 3]) await h.answer(id);
    expect(h.live.size).toBe(3);
    shown.forEach((w) => w.stop());
    expect(h.live.size).toBe(1);
  });

  it("dispose releases everything, and a late answer is released at once", async () => {
    const h = harness();
    h.watch(1);
    h.watch(2);
    await h.answer(1);
    h.cache.dispose();
    expect(h.live.size).toBe(0);
    await h.answer(2);
    expect(h.live.size).toBe(0);
    expect(h.watch(3).last()).toEqual({ status: "failed" });
  });
});
