import { afterEach, describe, expect, it, vi } from "vitest";
import { act, useState } from "react";
import { PrintArea } from "./PrintArea";
import { printAfterRender } from "./printPage";
import { byText, cleanup, render } from "../../test/render";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("printAfterRender", () => {
  it("prints the content set just before it, with only its print area shown", async () => {
    // What the print area holds, and which area prints, when the print runs.
    const printed: [string | null | undefined, string | null][] = [];
    vi.spyOn(window, "print").mockImplementation(() => {
      printed.push([document.getElementById("receipt")?.textContent, document.documentElement.getAttribute("data-printing-area")]);
    });
    function Receipt() {
      const [order, setOrder] = useState("DH-000001");
      const print = () => {
        setOrder("DH-000002");
        void printAfterRender({ paper: "receipt-80", elementId: "receipt" });
      };
      return (
        <>
          <button type="button" onClick={print}>In</button>
          <PrintArea id="receipt">{order}</PrintArea>
        </>
      );
    }
    render(<Receipt />);
    act(() => byText("In")!.click());
    expect(printed).toEqual([]);
    await act(() => new Promise((resolve) => setTimeout(resolve, 200)));
    expect(printed).toEqual([["DH-000002", "receipt"]]);
    expect(document.documentElement.hasAttribute("data-printing-area")).toBe(false);
  });
});
