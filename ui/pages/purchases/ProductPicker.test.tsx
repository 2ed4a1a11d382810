// The Purchases search field, which holds its own text: Enter hands the page
// the text shown, the hits follow in the task after the key's frame, the page
// empties it after an add or a reset, and the field opens again with the text
// it had when the view went away.
import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import type { PurchaseProduct } from "../../shell/records";
import { cleanup, press, render, typeInto } from "../../test/render";
import { ProductPicker } from "./ProductPicker";

afterEach(cleanup);

const RICE: PurchaseProduct = {
  id: 1, name: "Gạo thơm", code: "G01", barcode: "", latestCost: 0, stock: 5, unit: "bao", status: "active", emoji: "", coverImageId: null,
};
const findHits = (text: string) => ({ shown: RICE.name.toLowerCase().includes(text.toLowerCase()) ? [RICE] : [] });

let empty: () => void;
let show: (shown: boolean) => void;
const enters: string[] = [];
const typed: string[] = [];

function Page() {
  const [emptied, setEmptied] = useState(0);
  const [shown, setShown] = useState(true);
  const [kept, setKept] = useState("");
  empty = () => setEmptied((n) => n + 1);
  show = setShown;
  if (!shown) return null;
  return (
    <ProductPicker
      initialText={kept}
      emptiedBy={emptied}
      findHits={findHits}
      onSearchChange={(text) => {
        typed.push(text);
        setKept(text);
      }}
      onEnter={(text) => enters.push(text)}
      onAdd={() => undefined}
      onOpenProducts={() => undefined}
    />
  );
}

const field = () => document.getElementById("purchase-product-search") as HTMLInputElement;
const hitNames = () => [...document.querySelectorAll(".purchase-hit strong")].map((e) => e.textContent);
/** Until the first task after the next frame has run. */
const afterFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

describe("the Purchases product field", () => {
  it("hands Enter its text, shows the hits of it after the key's frame, is emptied by the page and comes back with its text", async () => {
    enters.length = 0;
    typed.length = 0;
    render(<Page />);
    typeInto(field(), "gạo");
    expect(typed).toEqual(["gạo"]);
    expect(document.querySelector(".purchase-hits")).toBeNull();
    press("Enter", {}, field());
    expect(enters).toEqual(["gạo"]);
    await afterFrame();
    expect(hitNames()).toEqual(["Gạo thơm"]);

    act(() => empty());
    expect(field().value).toBe("");
    expect(document.querySelector(".purchase-hits")).toBeNull();

    typeInto(field(), "mì");
    await afterFrame();
    expect(document.querySelector(".purchase-hits-empty")?.textContent).toBe("Không tìm thấy hàng hóa phù hợp.");
    act(() => show(false));
    act(() => show(true));
    expect(field().value).toBe("mì");
    press("Enter", {}, field());
    expect(enters).toEqual(["gạo", "mì"]);
  });

  it("searches a burst of keys once, at its last text", async () => {
    const searched: string[] = [];
    render(
      <ProductPicker initialText="" emptiedBy={0} onSearchChange={() => undefined} onEnter={() => undefined} onAdd={() => undefined}
        onOpenProducts={() => undefined} findHits={(text) => (searched.push(text), findHits(text))} />,
    );
    for (const text of ["8", "89", "893"]) typeInto(field(), text);
    await afterFrame();
    expect(searched).toEqual(["893"]);
    expect(document.querySelector(".purchase-hits-empty")).not.toBeNull();
  });
});
