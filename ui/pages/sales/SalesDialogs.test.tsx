// The counter's dialogs that hold fields of their own: what a closing keeps,
// what an added product or a new opening empties, and what the page is given.
import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import { byText, cleanup, render, typeInto } from "../../test/render";
import type { QuickAddFields } from "./QuickAddDialog";
import type { SaleOrder } from "./records";
import { SalesDialogs, type SalesDialog } from "./SalesDialogs";

const ORDER: SaleOrder = {
  id: 5, code: "DH-000005", customerName: "", total: 30000, paymentMethod: "cash", status: "completed",
  createdAt: "2026-12-17 09:00:00", customerPhone: "", note: "", cashReceived: 30000, changeDue: 0,
  items: [
    { id: 51, productId: 1, productName: "Nước suối", productCode: "SP1", unit: "Chai", quantity: 3, unitPrice: 5000, lineTotal: 15000, returnedQuantity: 0 },
    { id: 52, productId: 2, productName: "Bánh quy", productCode: "SP2", unit: "Gói", quantity: 1, unitPrice: 15000, lineTotal: 15000, returnedQuantity: 0 },
  ],
};

let show: (dialog: SalesDialog | null) => void = () => undefined;
let added: QuickAddFields[] = [];
let returned: [Record<number, number>, string][] = [];
/** What the page answers a quick add with: true when the product was added. */
let addOutcome = true;

function Page() {
  const [dialog, setDialog] = useState<SalesDialog | null>(null);
  show = setDialog;
  return (
    <SalesDialogs
      dialog={dialog} busy={false} error="" active={undefined} total={0} listedCount={0} productsById={new Map()} settings={null}
      units={["Cái", "Chai"]} returnOrder={ORDER}
      onClose={() => setDialog(null)} onCash={() => undefined} onComplete={() => undefined}
      onQuickAdd={async (fields) => {
        added.push(fields);
        if (addOutcome) setDialog(null);
        return addOutcome;
      }}
      onConfirmClose={() => undefined} onRemoveLine={() => undefined} onKeepPrice={() => undefined} onNewPrice={() => undefined}
      onReturnClose={() => setDialog(null)}
      onReturn={(chosen, reason) => returned.push([chosen, reason])}
    />
  );
}

afterEach(() => {
  cleanup();
  added = [];
  returned = [];
  addOutcome = true;
});

const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
const open = (dialog: SalesDialog) => act(() => show(dialog));

/** Sets a select's or a text area's value as the user does. */
function choose(element: HTMLSelectElement | HTMLTextAreaElement, value: string) {
  const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLTextAreaElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(element, value);
    element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

function fillQuickAdd() {
  typeInto(byId("sales-quick-name"), "Kẹo me");
  typeInto(byId("sales-quick-price"), "15000");
  choose(byId("sales-quick-unit"), "Chai");
  typeInto(byId("sales-quick-barcode"), "8930001");
}

const quickAddShown = () => [
  byId<HTMLInputElement>("sales-quick-name").value, byId<HTMLInputElement>("sales-quick-price").value,
  byId<HTMLSelectElement>("sales-quick-unit").value, byId<HTMLInputElement>("sales-quick-barcode").value,
];
const submitQuickAdd = () => act(async () => byId<HTMLFormElement>("sales-quick-add").requestSubmit());

describe("the quick add's own fields", () => {
  it("starts empty at the unit Đơn vị; closed unsent, it opens again as it was left", () => {
    render(<Page />);
    open({ kind: "quickAdd" });
    expect(quickAddShown()).toEqual(["", "", "Đơn vị", ""]);
    expect(byText("Hệ thống khởi tạo 1 Đơn vị để có thể bán ngay; sau giao dịch tồn sẽ về 0.")).toBeDefined();
    fillQuickAdd();
    act(() => byText("Hủy")!.click());
    expect(document.getElementById("sales-quick-add")).toBeNull();
    open({ kind: "quickAdd" });
    expect(quickAddShown()).toEqual(["Kẹo me", "15.000", "Chai", "8930001"]);
  });

  it.each([
    ["added", true, ["", "", "Chai", ""]],
    ["refused", false, ["Kẹo me", "15.000", "Chai", "8930001"]],
  ])("the fields the page gets; a product %s leaves %j", async (_outcome, outcome, left) => {
    addOutcome = outcome;
    render(<Page />);
    open({ kind: "quickAdd" });
    fillQuickAdd();
    await submitQuickAdd();
    expect(added).toEqual([{ name: "Kẹo me", salePrice: 15000, unit: "Chai", barcode: "8930001" }]);
    if (outcome) open({ kind: "quickAdd" });
    expect(quickAddShown()).toEqual(left);
  });
});

describe("the return's own fields", () => {
  it("gives the page the quantities chosen and the reason; a new opening has none", () => {
    render(<Page />);
    open({ kind: "return" });
    typeInto(byId("sales-return-quantity-52"), "1");
    choose(byId("sales-return-reason"), "Khách đổi ý");
    expect(document.querySelector(".sales-return-amount strong")?.textContent).toBe("15.000 đ");
    act(() => document.querySelector<HTMLButtonElement>(".sales-return-submit")!.click());
    expect(returned).toEqual([[{ 52: 1 }, "Khách đổi ý"]]);

    act(() => document.querySelector<HTMLButtonElement>(".sales-return-close")!.click());
    open({ kind: "return" });
    expect([byId<HTMLInputElement>("sales-return-quantity-51").value, byId<HTMLInputElement>("sales-return-quantity-52").value]).toEqual(["0", "0"]);
    expect(byId<HTMLTextAreaElement>("sales-return-reason").value).toBe("");
    expect(document.querySelector(".sales-return-amount strong")?.textContent).toBe("0 đ");
  });
});
