import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useToast } from "./Notices";
import { cleanup, render } from "../../test/render";

let show: (text: string) => void = () => {};

function Holder() {
  const [toast, setToast] = useToast(1000);
  show = setToast;
  return <output>{toast}</output>;
}

const shown = () => document.querySelector("output")?.textContent;

beforeEach(() => {
  vi.useFakeTimers();
  render(<Holder />);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("useToast", () => {
  it("clears a toast after its time, and a newer toast restarts the time", () => {
    act(() => show("Đã lưu."));
    act(() => vi.advanceTimersByTime(600));
    act(() => show("Đã in."));
    act(() => vi.advanceTimersByTime(999));
    expect(shown()).toBe("Đã in.");
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toBe("");
  });

  it("keeps a newer toast when the older one's time runs out before the newer is drawn", () => {
    act(() => show("Đã lưu thay đổi hàng hóa."));
    act(() => vi.advanceTimersByTime(999));
    // A command's answer asks for the next toast; the old expiry fires in the
    // same turn, before React has drawn (and re-armed) anything.
    act(() => {
      show("Đã cập nhật tồn kho.");
      vi.advanceTimersByTime(1);
    });
    expect(shown()).toBe("Đã cập nhật tồn kho.");
    act(() => vi.advanceTimersByTime(1000));
    expect(shown()).toBe("");
  });

  it("shows the same text again as a new toast with its own time", () => {
    act(() => show("Đã lưu."));
    act(() => vi.advanceTimersByTime(800));
    act(() => show("Đã lưu."));
    act(() => vi.advanceTimersByTime(800));
    expect(shown()).toBe("Đã lưu.");
  });
});
