import { describe, expect, it } from "vitest";
import { applyDownloadEvent, autoCheckDue, downloadPercent, singleFlight, type DownloadCounts } from "./updateRules";

describe("single flight", () => {
  it("a call while one runs joins it; after it ends the next starts anew", async () => {
    const flight = singleFlight();
    let started = 0;
    let finish = () => {};
    const op = () => {
      started++;
      return new Promise<void>((resolve) => (finish = resolve));
    };
    const first = flight.run(op);
    const second = flight.run(op);
    expect(second).toBe(first);
    expect(started).toBe(1);
    expect(flight.busy).toBe(true);
    finish();
    await first;
    expect(flight.busy).toBe(false);
    const third = flight.run(op);
    expect(third).not.toBe(first);
    expect(started).toBe(2);
    finish();
    await third;
  });

  it("a failed operation frees the slot too", async () => {
    const flight = singleFlight();
    await expect(flight.run(() => Promise.reject(new Error("x")))).rejects.toThrow("x");
    expect(flight.busy).toBe(false);
  });
});

describe("download progress", () => {
  const zero: DownloadCounts = { downloadedBytes: 0, totalBytes: 0 };
  it.each<[string, unknown[], DownloadCounts]>([
    ["known size", [{ event: "Started", data: { contentLength: 1000 } }, { event: "Progress", data: { chunkLength: 400 } }, { event: "Progress", data: { chunkLength: 600 } }, { event: "Finished" }], { downloadedBytes: 1000, totalBytes: 1000 }],
    ["unknown size", [{ event: "Started", data: { contentLength: null } }, { event: "Progress", data: { chunkLength: 10 } }], { downloadedBytes: 10, totalBytes: 0 }],
    ["progress before start", [{ event: "Progress", data: { chunkLength: 5 } }], { downloadedBytes: 5, totalBytes: 0 }],
    ["a second start begins again", [{ event: "Started", data: { contentLength: 50 } }, { event: "Progress", data: { chunkLength: 20 } }, { event: "Started", data: { contentLength: 80 } }], { downloadedBytes: 0, totalBytes: 80 }],
    ["junk is ignored", [null, "Progress", { event: "Progress" }, { event: "Progress", data: { chunkLength: -4 } }, { event: "Other" }], zero],
  ])("%s", (_name, events, expected) => {
    expect(events.reduce<DownloadCounts>(applyDownloadEvent, zero)).toEqual(expected);
  });

  it.each<[number, number, number]>([
    [0, 0, 0], [500, 0, 0], [0, 1000, 0], [4, 1000, 0], [5, 1000, 1], [333, 1000, 33], [995, 1000, 100], [1000, 1000, 100], [1500, 1000, 100],
  ])("%i of %i bytes is %i %%", (done, total, percent) => {
    expect(downloadPercent(done, total)).toBe(percent);
  });
});

describe("automatic check", () => {
  const now = 1_800_000_000_000;
  const hours = (h: number) => now - h * 3_600_000;
  it.each<[string | null, number, boolean]>([
    ["up_to_date", hours(23), false],
    ["up_to_date", hours(23.99), false],
    ["up_to_date", hours(24), true],
    ["up_to_date", hours(25), true],
    ["available", hours(1), true],
    ["failed", hours(1), true],
    [null, 0, true],
    ["up_to_date", 0, true],
  ])("last result %s at %i: due %s", (result, at, due) => {
    expect(autoCheckDue(result, at, now)).toBe(due);
  });
});
