import { act, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../test/render";
import { ShortcutProvider } from "../../shell/shortcuts/ShortcutProvider";
import { PANEL_PAUSE_MS } from "./timing";
import { useDrawnAfterScan, type DrawnAfterScan } from "./useDrawnAfterScan";

let current: DrawnAfterScan<number> | null = null;
function Probe({ value }: { value: number }) {
  current = useDrawnAfterScan(value);
  return null;
}

/** The hook in a component; `rerender` gives it the next value. */
function mount() {
  let setValue: (value: number) => void = () => undefined;
  function Holder() {
    const [value, set] = useState(0);
    setValue = set;
    return <Probe value={value} />;
  }
  render(<ShortcutProvider><Holder /></ShortcutProvider>);
  return {
    result: { get current() { return current!; } },
    rerender: ({ value }: { value: number }) => act(() => setValue(value)),
  };
}

/** One frame and the first task after it. */
const nextFrame = () =>
  act(() => {
    vi.advanceTimersToNextFrame();
    vi.advanceTimersByTime(1);
  });
const wait = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
const key = () => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "1" })));

describe("useDrawnAfterScan", () => {
  beforeEach(() => void vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] }));
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  const drawn = (hook: ReturnType<typeof mount>) => [hook.result.current.tabs, hook.result.current.panel];
  /** A scan from `from` to `to`: its change releases nothing. */
  const scan = (hook: ReturnType<typeof mount>, from: number, to: number) =>
    act(() => hook.result.current.scan(from, () => {
      hook.result.current.release();
      hook.rerender({ value: to });
    }));

  it("follows a change at once unless a scan holds it: the tabs a frame later, the panel once the keys pause", () => {
    const hook = mount();
    hook.rerender({ value: 1 });
    expect(drawn(hook)).toEqual([1, 1]);

    scan(hook, 1, 2);
    expect(drawn(hook)).toEqual([1, 1]);
    nextFrame();
    expect(drawn(hook)).toEqual([2, 1]);
    wait(PANEL_PAUSE_MS - 20);
    key();
    wait(PANEL_PAUSE_MS - 1);
    expect(drawn(hook)).toEqual([2, 1]);
    wait(1);
    expect(drawn(hook)).toEqual([2, 1]);
    nextFrame();
    expect(drawn(hook)).toEqual([2, 2]);
  });

  it("keeps what is drawn through scans in a row, and draws it all at once when released", () => {
    const hook = mount();
    scan(hook, 0, 1);
    nextFrame();
    expect(drawn(hook)).toEqual([1, 0]);
    // The next scan before the panel caught up: neither goes back, both keep what they draw.
    scan(hook, 1, 2);
    expect(drawn(hook)).toEqual([1, 0]);
    nextFrame();
    expect(drawn(hook)).toEqual([2, 0]);
    wait(PANEL_PAUSE_MS);
    nextFrame();
    expect(drawn(hook)).toEqual([2, 2]);

    scan(hook, 2, 3);
    act(() => hook.result.current.release());
    expect(drawn(hook)).toEqual([3, 3]);
  });

  it("catches up without frames too (a hidden view)", () => {
    const frames = vi.spyOn(window, "requestAnimationFrame").mockImplementation(() => 0);
    const hook = mount();
    scan(hook, 0, 1);
    wait(100);
    wait(PANEL_PAUSE_MS + 100);
    expect(drawn(hook)).toEqual([1, 1]);
    frames.mockRestore();
  });
});
