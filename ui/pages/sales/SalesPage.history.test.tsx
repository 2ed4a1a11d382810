// The history's return against a fake program: once the return is stored
// and shown, the page takes the cashier's keys while the list and the stock
// are read anew.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act } from "react";
import { ShortcutProvider } from "../../shell/shortcuts/ShortcutProvider";
import { cleanup, press, render, settle, typeInto } from "../../test/render";
import { installProgram, removeProgram } from "../../test/fakeProgram";
import { SalesPage } from "./SalesPage";
import type { SaleOrder } from "./records";

const ORDER: SaleOrder = {
  id: 7, code: "DH-000007", customerName: "", customerPhone: "", note: "", total: 12000, paymentMethod: "cash", status: "completed",
  createdAt: "2026-12-17T08:00:00Z", cashReceived: 20000, changeDue: 8000,
  items: [{ id: 71, productId: 1, productName: "Nước suối", productCode: "SP1", unit: "Chai", quantity: 2, unitPrice: 6000, lineTotal: 12000, returnedQuantity: 0 }],
};
const RETURNED: SaleOrder = { ...ORDER, status: "partial_return", items: [{ ...ORDER.items[0], returnedQuantity: 1 }] };

/** Answers held back until `release()`: the reads that follow a return. */
let held: (() => void)[] = [];
let returned = false;
const release = () => held.splice(0).forEach((answer) => answer());

beforeEach(() => {
  held = [];
  returned = false;
  const answers: Record<string, () => unknown> = {
    sales_products_list: () => [],
    sale_drafts_list: () => [],
    units_list: () => ["Chai"],
    settings_get: () => ({
      storeName: "Tạp hóa Minh An", storePhone: "", storeAddress: "", printerName: "", paperSize: "80",
      bankName: "", accountNumber: "", accountHolder: "", qrImageMimeType: "", qrImageBytes: [], updatedAt: "2026-12-17T08:00:00Z",
    }),
    sales_history_list: () => [{ ...(returned ? RETURNED : ORDER), itemCount: 1 }],
    sale_order_get: () => (returned ? RETURNED : ORDER),
    sale_return: () => {
      returned = true;
      return RETURNED;
    },
    sale_draft_save: () => null,
  };
  installProgram(({ name }) => {
    const text = JSON.stringify({ ok: true, value: answers[name]?.() ?? null });
    if (!returned || name === "sale_return" || !["sales_history_list", "sales_products_list"].includes(name)) return text;
    return new Promise((resolve) => held.push(() => resolve(text)));
  });
});

afterEach(() => {
  release();
  cleanup();
  removeProgram();
});

async function until(check: () => boolean, what: string) {
  const deadline = Date.now() + 5000;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
  }
  await settle();
}

const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

describe("a return made from the history", () => {
  it("takes Esc back to the counter while the list and the stock are still being read", async () => {
    render(
      <ShortcutProvider>
        <SalesPage initialView="history" />
      </ShortcutProvider>,
    );
    await until(() => document.querySelector(".sales-history-detail h3")?.textContent === ORDER.code, "the order's detail");
    press("F6", {}, document.body);
    await until(() => byId("sales-return-dialog") !== null, "the return dialog");
    typeInto(byId("sales-return-quantity-71"), "1");
    act(() => {
      const reason = byId<HTMLTextAreaElement>("sales-return-reason");
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(reason, "Khách đổi ý");
      reason.dispatchEvent(new Event("input", { bubbles: true }));
    });
    act(() => document.querySelector<HTMLButtonElement>(".sales-return-submit")!.click());
    await until(() => document.querySelector(".sales-history-detail .sales-status")?.textContent === "Đã trả một phần", "the return shown");
    expect(byId("sales-return-dialog")).toBeNull();
    expect(held.length).toBeGreaterThan(0);

    press("Escape", {}, document.activeElement ?? document.body);
    await settle();
    expect(document.querySelector(".sales-history")).toBeNull();
    expect(document.querySelector(".sales-tab")).not.toBeNull();
  });
});
