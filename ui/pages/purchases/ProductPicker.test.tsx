// The Purchases search field, which holds its own text: Enter hands the page
// the text shown, the page empties it after an add or a reset, and the field
// opens again with the text it had when the view went away.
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

describe("the Purchases product field", () => {
  it("hands Enter its text, shows the hits of it, is emptied by the page and comes back with its text", () => {
    enters.length = 0;
    typed.length = 0;
    render(<Page />);
    typeInto(field(), "gạo");
    expect(typed).toEqual(["gạo"]);
    expect(hitNames()).toEqual(["Gạo thơm"]);
    press("Enter", {}, field());
    expect(enters).toEqual(["gạo"]);

    act(() => empty());
    expect(field().value).toBe("");
    expect(document.querySelector(".purchase-hits")).toBeNull();

    typeInto(field(), "mì");
    expect(document.querySelector(".purchase-hits-empty")?.textContent).toBe("Không tìm thấy hàng hóa phù hợp.");
    act(() => show(false));
    act(() => show(true));
    expect(field().value).toBe("mì");
    press("Enter", {}, field());
    expect(enters).toEqual(["gạo", "mì"]);
  });
});
