// The counter's cart against a fake program: which line stays selected, the
// lines of products stopped meanwhile, the order's own fields, a scan with the
// focus in one of them or in the cash review, and the error
// text while the open orders are saved.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act } from "react";
import { ShortcutProvider } from "../../shell/shortcuts/ShortcutProvider";
import { byText, cleanup, press, render, settle, typeInto } from "../../test/render";
import { installProgram, removeProgram } from "../../test/fakeProgram";
import { formatMoney } from "./format";
import { SEARCH_FIELD_ID } from "./ProductSearch";
import { SalesPage } from "./SalesPage";
import type { OpenOrder } from "./records";

const product = (id: number) => ({
  id, name: `Hàng ${id}`, code: `MA${id}`, barcode: `89300000000${id}`, salePrice: 1000 * id, stock: 5,
  unit: "Cái", emoji: "", coverImageId: null,
});
const LINES_REFUSED = "Danh sách sản phẩm trong đơn không hợp lệ.";
const PHONE_REFUSED = "Số điện thoại chứa ký tự không hợp lệ.";

const SETTINGS = {
  storeName: "Tạp hóa Minh An", storePhone: "0901234567", storeAddress: "12 Lê Lợi", printerName: "", paperSize: "80",
  bankName: "", accountNumber: "", accountHolder: "", qrImageMimeType: "", qrImageBytes: [], updatedAt: "2026-12-17T08:00:00Z",
};

let forSale: ReturnType<typeof product>[] = [];
let stored: OpenOrder[] = [];
let saves: { order: OpenOrder; ok: boolean }[] = [];
/** Calls the fake has no answer for: the counter must make none. */
let unanswered: string[] = [];

/** The program's refusals of an open order, in the order it checks them. */
function refusal(order: OpenOrder): string | null {
  if (/[^\d +\-.]/.test(order.customerPhone)) return PHONE_REFUSED;
  if (order.items.some((line) => line.quantity <= 0 || line.unitPrice <= 0)) return LINES_REFUSED;
  return null;
}

beforeEach(() => {
  forSale = [product(1), product(2), product(3)];
  stored = [];
  saves = [];
  unanswered = [];
  const answers: Record<string, (args: Record<string, unknown>) => unknown> = {
    sales_products_list: () => forSale,
    sale_drafts_list: () => stored,
    units_list: () => ["Cái"],
    // A framed call: the shop's settings, with no QR picture.
    settings_get: () => SETTINGS,
    // The counter hears of the scans a print dialog kept from itself.
    "shell.event.listen": () => 1,
    "shell.event.unlisten": () => null,
    sale_draft_save: (args) => {
      const order = args.input as OpenOrder;
      const refused = refusal(order);
      saves.push({ order, ok: refused === null });
      if (refused) throw { code: "VALIDATION_ERROR", message: refused };
      return null;
    },
  };
  installProgram(({ name, args }) => {
    const answer = answers[name];
    if (!answer) {
      unanswered.push(name);
      return JSON.stringify({ ok: false, error: { code: "NOT_FOUND", message: name } });
    }
    try {
      return JSON.stringify({ ok: true, value: answer(JSON.parse(args)) });
    } catch (error) {
      return JSON.stringify({ ok: false, error });
    }
  });
});

afterEach(() => {
  cleanup();
  removeProgram();
  expect(unanswered).toEqual([]);
});

/** Lets the page's reads and timers run until `check` holds (the autosave waits 450 ms). */
async function until(check: () => boolean, what: string, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
  }
  await settle();
}

async function openCounter() {
  render(
    <ShortcutProvider>
      <SalesPage />
    </ShortcutProvider>,
  );
  await until(() => document.querySelector(".sales-cart") !== null, "the counter");
}

const searchField = () => document.getElementById(SEARCH_FIELD_ID) as HTMLInputElement;
const errorText = () => document.querySelector(".sales-page .notice--error:not(.notice--save) span")?.textContent ?? "";
/** The notice of a refused automatic save, which no other message replaces. */
const saveText = () => document.querySelector(".sales-page .notice--save")?.textContent ?? "";
const selectedName = () => document.querySelector(".sales-cart-table tr.is-selected strong")?.textContent;
const listedNames = () => [...document.querySelectorAll(".sales-cart-table tbody strong")].map((e) => e.textContent);

async function scan(code: string) {
  typeInto(searchField(), code);
  act(() => searchField().form!.requestSubmit());
  await settle();
}

function leave(input: HTMLElement) {
  act(() => {
    input.focus();
    input.blur();
  });
}

describe("the selected cart line", () => {
  it("stays where it is when a product is added, the first line until one is chosen", async () => {
    await openCounter();
    await scan("MA1");
    await scan("MA2");
    expect(listedNames()).toEqual(["Hàng 1", "Hàng 2"]);
    expect(selectedName()).toBe("Hàng 1");

    act(() => (document.querySelectorAll(".sales-cart-table tbody tr")[1] as HTMLElement).click());
    expect(selectedName()).toBe("Hàng 2");
    await scan("MA3");
    await scan("MA1");
    expect(listedNames()).toEqual(["Hàng 1", "Hàng 2", "Hàng 3"]);
    expect(selectedName()).toBe("Hàng 2");
  });
});

describe("lines of a product no longer for sale", () => {
  it.each([
    ["with no line listed", [{ productId: 9, quantity: 1, unitPrice: 15_000 }], []],
    ["beside a listed line", [{ productId: 1, quantity: 2, unitPrice: 1000 }, { productId: 9, quantity: 1, unitPrice: 15_000 }, { productId: 8, quantity: 1, unitPrice: 1 }], ["Hàng 1"]],
  ])("%s: the cart says how many, and Xóa tất cả removes them", async (_label, items, listed) => {
    stored = [{ id: "11111111-1111-4111-8111-111111111111", label: "Đơn 01", customerName: "", customerPhone: "", note: "", paymentMethod: "cash", cashReceived: 0, items }];
    await openCounter();
    expect(listedNames()).toEqual(listed);
    const unlisted = items.length - listed.length;
    expect(document.querySelector(".sales-cart-unlisted")?.textContent).toBe(`${unlisted} mặt hàng đã ngừng bán, bấm Xóa tất cả để bỏ`);

    act(() => byText("Xóa tất cả")!.click());
    await until(() => saves.some((s) => s.ok && s.order.items.length === 0), "the emptied order saved");
    expect(document.querySelector(".sales-cart-unlisted")).toBeNull();
    expect(byText("Xóa tất cả")).toBeUndefined();
    expect(document.querySelector(".sales-tab-count")).toBeNull();
  });
});

describe("the order's own fields", () => {
  // They draw their own text and hand it to the order after the key: a text
  // the order gets from elsewhere must still show in them.
  const field = (id: string) => document.getElementById(id) as HTMLInputElement;
  const shown = () => [field("sales-customer-name").value, field("sales-customer-phone").value, field("sales-cash-received").value];

  it("show what an undo, another tab or a quick amount sets", async () => {
    await openCounter();
    await scan("MA2");
    typeInto(field("sales-customer-name"), "Chị Lan");
    typeInto(field("sales-customer-phone"), "0901");
    typeInto(field("sales-cash-received"), "5000");
    await settle();
    expect(shown()).toEqual(["Chị Lan", "0901", "5.000"]);
    typeInto(field("sales-customer-name"), "Chị Lan Anh");
    await settle();

    act(() => field("sales-customer-name").blur());
    act(() => void press("z", { ctrlKey: true }, document.body));
    await settle();
    expect(shown()).toEqual(["Chị Lan", "0901", "5.000"]);

    act(() => (document.querySelector(".sales-new-order") as HTMLElement).click());
    await settle();
    expect(shown()).toEqual(["", "", ""]);
    act(() => (document.querySelector(".sales-tab-main") as HTMLElement).click());
    await settle();
    expect(shown()).toEqual(["Chị Lan", "0901", "5.000"]);

    act(() => byText("Đủ 2.000")!.click());
    await settle();
    expect(field("sales-cash-received").value).toBe("2.000");
    await until(() => saves.some((s) => s.ok && s.order.customerName === "Chị Lan" && s.order.cashReceived === 2000), "the order saved as shown");
  });

  // A key in them draws the counter only once the keys pause: what follows
  // them must still follow each key (the balance in the first task after its frame).
  it("are followed key by key by the balance line and the undo, and saved as typed", async () => {
    await openCounter();
    const balance = () => document.querySelector(".checkout-footer .sales-balance")?.textContent;
    typeInto(field("sales-customer-name"), "L");
    act(() => void press("z", { ctrlKey: true }, document.body));
    expect(field("sales-customer-name").value).toBe("");

    await scan("MA2");
    typeInto(field("sales-cash-received"), "500");
    await until(() => balance() === `Còn thiếu${formatMoney(1500)}`, "the balance of 500");
    typeInto(field("sales-cash-received"), "5000");
    await until(() => balance() === `Tiền thừa${formatMoney(3000)}`, "the balance of 5000");
    typeInto(field("sales-customer-phone"), "0901");
    await until(() => saves.some((s) => s.ok && s.order.customerPhone === "0901" && s.order.cashReceived === 5000), "the typed texts saved");
    expect(balance()).toBe(`Tiền thừa${formatMoney(3000)}`);
  });
});

describe("the counter's function keys", () => {
  const reviewTitle = () => document.querySelector("[role=dialog] h2")?.textContent ?? null;
  const tabCount = () => document.querySelectorAll(".sales-tab-main").length;
  // The scan field holds the focus after a scan; a key that types nothing acts from
  // any field but a line's quantity or price, whose text is still being edited.
  it.each([
    ["F8 in the scan field opens the cash review", SEARCH_FIELD_ID, "F8", "Thanh toán tiền mặt"],
    ["F10 in the scan field opens the credit review", SEARCH_FIELD_ID, "F10", "Thanh toán ghi nợ"],
    ["F8 in the note opens the cash review", "sales-note", "F8", "Thanh toán tiền mặt"],
    ["F10 in the cash received opens the credit review", "sales-cash-received", "F10", "Thanh toán ghi nợ"],
    ["F8 in a line's quantity does nothing", "sale-quantity-1", "F8", null],
    ["F10 in a line's price does nothing", "sale-price-1", "F10", null],
  ])("%s", async (_, fieldId, key, title) => {
    await openCounter();
    await scan("MA1");
    const field = document.getElementById(fieldId)!;
    act(() => field.focus());
    press(key);
    await settle();
    expect(reviewTitle()).toBe(title);
  });

  it("F6 holds the order from the scan field", async () => {
    await openCounter();
    await scan("MA1");
    expect(document.activeElement?.id).toBe(SEARCH_FIELD_ID);
    expect(tabCount()).toBe(1);
    press("F6");
    await settle();
    expect(tabCount()).toBe(2);
  });
});

describe("the error text while the order is saved", () => {
  it("a price left empty keeps its own message beside the refused save, and both go once the price is valid", async () => {
    await openCounter();
    await scan("MA2");
    await until(() => saves.some((s) => s.ok && s.order.items.length === 1), "the line saved");
    const price = document.getElementById("sale-price-2") as HTMLInputElement;
    typeInto(price, "");
    leave(price);
    expect(errorText()).toBe("Vui lòng nhập giá bán hợp lệ cho Hàng 2.");
    await until(() => saves.some((s) => !s.ok), "the refused save");
    await settle();
    expect(errorText()).toBe("Vui lòng nhập giá bán hợp lệ cho Hàng 2.");
    expect(saveText()).toBe("Chưa lưu được Đơn 01: Dòng “Hàng 2” chưa có giá bán.");

    typeInto(price, "2500");
    await until(() => saves.some((s) => s.ok && s.order.items[0]?.unitPrice === 2500), "the valid price saved");
    expect([errorText(), saveText()]).toEqual(["", ""]);
  });

  it("a refused phone is said until the corrected phone is saved, whatever the page says meanwhile", async () => {
    await openCounter();
    const phone = document.getElementById("sales-customer-phone") as HTMLInputElement;
    typeInto(phone, "09a");
    await until(() => saveText() === `Chưa lưu được Đơn 01: ${PHONE_REFUSED}`, "the phone refused");
    // A scan clears the page's error text; the refused save is still said.
    await scan("MA1");
    await until(() => saves.filter((s) => !s.ok).length >= 2, "the next refused save");
    expect(saveText()).toBe(`Chưa lưu được Đơn 01: ${PHONE_REFUSED}`);
    expect(document.querySelector(".notice--save button")).toBeNull();
    typeInto(phone, "09");
    await until(() => saves.some((s) => s.ok && s.order.customerPhone === "09"), "the phone saved");
    expect(saveText()).toBe("");
  });

  it("a refused save with nothing else shown names the line", async () => {
    await openCounter();
    await scan("MA1");
    typeInto(document.getElementById("sale-quantity-1") as HTMLInputElement, "");
    await until(() => saveText() === "Chưa lưu được Đơn 01: Dòng “Hàng 1” chưa có số lượng.", "the lines refused");
  });
});

describe("a scan wherever the keys are", () => {
  let clock = 10_000;
  /** A key press `gap` ms of event time after the one before; a character goes into the focused field as the browser types it. */
  function key(name: string, gap: number) {
    clock += gap;
    const target = document.activeElement as HTMLInputElement;
    const event = new KeyboardEvent("keydown", { key: name, code: /\d/.test(name) ? `Digit${name}` : name, bubbles: true, cancelable: true });
    Object.defineProperty(event, "timeStamp", { value: clock });
    act(() => void target.dispatchEvent(event));
    if (!event.defaultPrevented && name.length === 1) typeInto(target, target.value + name);
    return event;
  }
  /** A scanner: the code 8 ms a character, then Enter. */
  async function scanInto(field: HTMLElement, code: string) {
    act(() => field.focus());
    [...code].forEach((c, i) => key(c, i === 0 ? 500 : 8));
    const enter = key("Enter", 6);
    await settle();
    return enter;
  }
  const field = (id: string) => document.getElementById(id) as HTMLInputElement;
  const quantities = () => [...document.querySelectorAll<HTMLInputElement>("input[id^=sale-quantity-]")].map((f) => f.value);

  it("in the phone field: the phone keeps what it held, the product goes to the cart, and the order is saved so", async () => {
    await openCounter();
    typeInto(field("sales-customer-phone"), "0912");
    const enter = await scanInto(field("sales-customer-phone"), product(1).barcode);
    expect(enter.defaultPrevented).toBe(true);
    expect(field("sales-customer-phone").value).toBe("0912");
    expect(listedNames()).toEqual(["Hàng 1"]);
    await until(() => saves.some((s) => s.order.items.length === 1), "the save");
    expect(saves.at(-1)!.order).toMatchObject({ customerPhone: "0912", items: [{ productId: 1, quantity: 1 }] });
    expect(document.activeElement).toBe(searchField());
    // An undo takes the scanned line away; the digits it typed are no step of their own.
    act(() => searchField().blur());
    press("z", { ctrlKey: true });
    await settle();
    expect(listedNames()).toEqual([]);
    expect(field("sales-customer-phone").value).toBe("0912");
    // The phone was typed in one step here.
    press("z", { ctrlKey: true });
    await settle();
    expect(field("sales-customer-phone").value).toBe("");
  });

  it("in a line's price field: the price stays and no confirmation opens", async () => {
    await openCounter();
    await scan("MA2");
    await scanInto(field("sale-price-2"), product(1).barcode);
    expect(field("sale-price-2").value).toBe("2.000");
    expect(listedNames()).toEqual(["Hàng 2", "Hàng 1"]);
    expect(document.querySelector("[role=alertdialog], [role=dialog]")).toBeNull();
  });

  it("in the cash review: the cash stays, the product joins the order, the total follows and the sale is not completed", async () => {
    await openCounter();
    await scan("MA2");
    act(() => searchField().blur());
    press("F8");
    await settle();
    const cash = field("sales-review-cash");
    expect(document.activeElement).toBe(cash);
    typeInto(cash, "5000");
    await scanInto(cash, product(1).barcode);
    expect(cash.value).toBe("5.000");
    expect(document.querySelector("#sales-payment-review .payment-total dd")?.textContent).toBe(formatMoney(3000));
    expect(quantities()).toEqual(["1", "1"]);
    expect(unanswered).toEqual([]);
  });

  it("a person's typing at 40 ms a key is not a scan: Enter in the phone field does what it did", async () => {
    await openCounter();
    act(() => field("sales-customer-phone").focus());
    [...product(1).barcode].forEach((c) => key(c, 40));
    expect(key("Enter", 40).defaultPrevented).toBe(false);
    await settle();
    expect(field("sales-customer-phone").value).toBe(product(1).barcode);
    expect(listedNames()).toEqual([]);
  });
});
