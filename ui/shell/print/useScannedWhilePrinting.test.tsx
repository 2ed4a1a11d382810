import { afterEach, describe, expect, it, vi } from "vitest";
import { useScannedWhilePrinting } from "./useScannedWhilePrinting";
import { cleanup, render } from "../../test/render";
import { installProgram, removeProgram } from "../../test/fakeProgram";

afterEach(() => {
  cleanup();
  removeProgram();
  vi.restoreAllMocks();
});

const EVENT = "shell://scanned-while-printing";
const shellEvent = (event: string, id: number, payload: unknown) =>
  window.dispatchEvent(new CustomEvent("velm:shell-event", { detail: { event, id, payload } }));

describe("useScannedWhilePrinting", () => {
  it("hands each code on in order, only its own listener's, and unlistens when unmounted", async () => {
    const calls = installProgram((call) => {
      if (call.name === "shell.event.listen") return JSON.stringify({ ok: true, value: 7 });
      return JSON.stringify({ ok: true, value: null });
    });
    const codes: string[] = [];
    function Counter() {
      useScannedWhilePrinting((code) => codes.push(code));
      return null;
    }
    const added = vi.spyOn(window, "addEventListener");
    render(<Counter />);
    await vi.waitFor(() => expect(added.mock.calls.map(([type]) => type)).toContain("velm:shell-event"));
    expect(JSON.parse(calls[0].args)).toEqual({ event: EVENT, target: "main" });
    shellEvent(EVENT, 8, { codes: ["another listener's"] });
    shellEvent("shell://close-requested", 7, null);
    shellEvent(EVENT, 7, { codes: ["8935049501555", "2000000000017"] });
    await vi.waitFor(() => expect(codes).toEqual(["8935049501555", "2000000000017"]));
    cleanup();
    await vi.waitFor(() => expect(calls.map((c) => c.name)).toContain("shell.event.unlisten"));
    expect(JSON.parse(calls.at(-1)!.args)).toEqual({ event: EVENT, eventId: 7 });
  });
});
