import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { afterFrameQueue } from "./useAfterFrame";

describe("afterFrameQueue", () => {
  beforeEach(() => void vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] }));
  afterEach(() => void vi.useRealTimers());

  it("runs the latest task once, in a task after the next frame, and drops a cancelled one", () => {
    const ran: string[] = [];
    const queue = afterFrameQueue();
    queue.schedule(() => ran.push("first"));
    queue.schedule(() => ran.push("second"));
    expect(ran).toEqual([]);
    vi.advanceTimersToNextFrame();
    expect(ran).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(ran).toEqual(["second"]);
    vi.advanceTimersByTime(200);
    expect(ran).toEqual(["second"]);

    queue.schedule(() => ran.push("cancelled"));
    queue.cancel();
    vi.advanceTimersByTime(200);
    expect(ran).toEqual(["second"]);
  });

  it("runs its task anyway when no frame comes (a hidden view)", () => {
    const ran: string[] = [];
    const frames = vi.spyOn(window, "requestAnimationFrame").mockImplementation(() => 0);
    afterFrameQueue().schedule(() => ran.push("task"));
    vi.advanceTimersByTime(99);
    expect(ran).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(ran).toEqual(["task"]);
    frames.mockRestore();
  });
});
