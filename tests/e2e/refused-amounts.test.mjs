// An amount a money or quantity field shows as wrong is never used: typed
// with real X keys, then the rows read back. The counter (the cash received,
// a quantity over the stock, a price with a comma, and the selection a busy
// page makes late) on one program; the product form, a receipt line and a
// debt payment on another. On each program the tests are one chained
// scenario: each goes on from the page the test before left.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  activeId, activeText, atBothSizes, blur, count, freshDataHome, gone, mainWider, productInput, query, removeFolder, startOnPage, startSales,
  text, velmCmd, waitFor, waitForFocus, waitForText,
} from "./support.mjs";
import { xkey, xscan, xtype } from "./xkeys.mjs";

const CANDY = "2000000000017";
const candy = productInput("Kẹo gừng", { barcode: CANDY, price: 22000, cost: 15000, stock: 49 });

const TOO_LARGE = "Giá trị quá lớn để ứng dụng xử lý an toàn.";
const NOT_A_NUMBER = "Chỉ được nhập chữ số và dấu phân cách hàng nghìn.";
const AT_LEAST_1 = "Giá trị phải từ 1 trở lên.";
const DIALOG = '[role="dialog"][aria-modal="true"], [role="alertdialog"][aria-modal="true"]';

const fieldValue = (app, id) => app.driver.executeScript("return document.getElementById(arguments[0])?.value ?? null", id);
/** The message the field itself shows under it. */
const fieldError = (app, id) =>
  app.driver.executeScript("return document.getElementById(arguments[0])?.closest('.numeric-input')?.querySelector('.numeric-input__error')?.textContent ?? null", id);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
/** Longer than the automatic save's 450 ms and its round trip. */
const AFTER_AUTOSAVE_MS = 1500;

/** Starts a program on a fresh data folder (candy and Chị Lan owing 120.500 ₫); gives it, the folder and the candy's id. */
async function seededProgram(start) {
  const seeded = freshDataHome("velm-refused-", [
    ["product_create", candy],
    ["debt_account_create", { input: { partyKind: "customer", name: "Chị Lan", phone: "", note: "" } }],
  ]);
  const { dataHome } = seeded;
  velmCmd(dataHome, [["debt_transaction_record", { input: { partyKind: "customer", accountId: seeded.answers[1].id, operation: "add_debt", amount: 120500, note: "" } }]]);
  return { app: await start(dataHome), dataHome, candyId: seeded.answers[0].id };
}

/** Leaves no dialog open for the next test, whatever failed. */
async function closeDialogs(app) {
  for (let i = 0; i < 3 && (await count(app, DIALOG)) > 0; i++) {
    xkey(app, "Escape");
    await pause(300);
  }
}

describe("refused amounts at the counter", () => {
  let app;
  let dataHome;
  let candyId;
  before(async () => {
    ({ app, dataHome, candyId } = await seededProgram((folder) => startSales({ dataHome: folder })));
  });
  afterEach(() => closeDialogs(app));
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  const draftLine = () => query(dataHome, `SELECT quantity, unit_price AS price FROM sale_draft_items WHERE product_id = ${candyId}`)[0];
  const sales = () => query(dataHome, "SELECT o.code, p.cash_received AS cash FROM sales_orders o JOIN sales_payments p ON p.sale_order_id = o.id");

  /** The candy's line in the cart, saved with the open order (scanned again when a test before sold it). */
  async function candyLine() {
    if ((await count(app, `#sale-quantity-${candyId}`)) === 0) {
      await blur(app);
      xkey(app, "F2");
      await waitForFocus(app, "sales-product-search");
      xscan(app, CANDY);
      await waitFor(async () => (await count(app, `#sale-quantity-${candyId}`)) === 1, 5000, "the scanned line");
    }
    await waitFor(async () => draftLine() !== undefined, 5000, "the open order saved");
  }

  /** The line's field with the keyboard: F4 the quantity, F5 the price, from outside every field. */
  async function lineField(key, id) {
    await candyLine();
    await blur(app);
    xkey(app, key);
    await waitForFocus(app, id);
  }

  const quantityId = () => `sale-quantity-${candyId}`;
  const priceId = () => `sale-price-${candyId}`;

  const draft = () => query(dataHome, "SELECT customer_name AS name, cash_received AS cash FROM sale_drafts")[0];

  test("17 nines and Enter in “Tiền khách đưa” complete nothing; after Esc the order keeps the cash from before, and F8 shows it", async () => {
    await candyLine();
    const before = draft().cash;
    await blur(app);
    xkey(app, "F8");
    await waitForFocus(app, "sales-review-cash");
    xtype(app, "9".repeat(17), 20);
    await waitFor(async () => (await fieldError(app, "sales-review-cash")) === TOO_LARGE, 3000, "the field's message");
    xkey(app, "Return");
    await pause(800);
    assert.deepEqual(sales(), [], "no sale recorded");
    await waitForText(app, "#sales-payment-review .payment-error", TOO_LARGE);
    assert.equal(await activeId(app), "sales-review-cash");
    assert.equal(await text(app, "#sales-payment-review .sales-balance strong"), "—", "no change due from the hidden amount");
    await atBothSizes(app, "refused-cash", { check: mainWider });
    await pause(AFTER_AUTOSAVE_MS);
    assert.equal(draft().cash, before, "the open order holds the cash from before the refused typing, no prefix of it");
    // Esc closes the review: the order keeps the cash from before, in the panel and in the row.
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, "#sales-payment-review")) === 0, 3000, "the review closed");
    assert.equal(await text(app, ".checkout-panel .sales-balance span"), "Còn thiếu");
    await pause(AFTER_AUTOSAVE_MS);
    assert.equal(draft().cash, before);
    // F8 again: the field shows the order's cash and no message, and Enter sells nothing.
    await blur(app);
    xkey(app, "F8");
    await waitForFocus(app, "sales-review-cash");
    assert.deepEqual([await fieldValue(app, "sales-review-cash"), await fieldError(app, "sales-review-cash")], [before === 0 ? "" : String(before), null]);
    xkey(app, "Return");
    await waitForText(app, "#sales-payment-review .payment-error", "Tiền khách đưa chưa đủ để hoàn tất đơn.");
    assert.deepEqual(sales(), [], "no sale recorded");
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, "#sales-payment-review")) === 0, 3000, "the review closed");
    // The counter gives the search field the focus once the review has gone.
    await waitForFocus(app, "sales-product-search");
  });

  test("while “Tiền khách đưa” refuses its text, the customer's name typed just before is stored", async () => {
    await candyLine();
    await app.driver.executeScript("document.getElementById('sales-customer-name').focus()");
    await waitForFocus(app, "sales-customer-name");
    xtype(app, "Chi Lan", 20);
    // Into the cash field before the automatic save of the name has run.
    await app.driver.executeScript("document.getElementById('sales-cash-received').focus()");
    await waitForFocus(app, "sales-cash-received");
    xtype(app, "12a", 20);
    await waitFor(async () => (await fieldError(app, "sales-cash-received")) === NOT_A_NUMBER, 3000, "the cash refused").catch(async (e) => {
      throw new Error(`${e.message}: focus ${await activeId(app)}, cash ${await fieldValue(app, "sales-cash-received")}, name ${await fieldValue(app, "sales-customer-name")}, search ${await fieldValue(app, "sales-product-search")}`);
    });
    await waitFor(async () => draft().name === "Chi Lan", 5000, "the name stored while the cash is refused");
    assert.equal(await fieldError(app, "sales-cash-received"), NOT_A_NUMBER, "the cash field still refuses");
    assert.equal(draft().cash, 0, "with the cash from before");
    await blur(app);
    await waitFor(async () => (await fieldValue(app, "sales-cash-received")) === "", 3000, "leaving shows the cash from before");
  });

  test("F3 in the cash review writes the total over a slip, and Enter sells at it", async () => {
    await candyLine();
    await blur(app);
    xkey(app, "F8");
    await waitForFocus(app, "sales-review-cash");
    const total = Number((await text(app, "#sales-payment-review .payment-total dd")).replace(/\D/g, ""));
    xtype(app, `${total.toLocaleString("vi-VN")}a`, 30);
    await waitFor(async () => (await fieldError(app, "sales-review-cash")) === NOT_A_NUMBER, 3000, "the slip refused");
    xkey(app, "F3");
    await waitFor(async () => (await fieldValue(app, "sales-review-cash")) === total.toLocaleString("vi-VN"), 3000, "the total shown");
    assert.equal(await fieldError(app, "sales-review-cash"), null);
    xkey(app, "Return");
    await waitFor(async () => sales().length === 1, 5000, "the sale recorded");
    assert.equal(sales()[0].cash, total);
  });

  test("a quantity over the stock reaches neither the open order's rows nor the payment; leaving the field gives back the quantity", async () => {
    await lineField("F4", quantityId());
    xtype(app, "999");
    // 49 in stock, less any sold by a test before.
    const [{ stock }] = query(dataHome, `SELECT stock FROM products WHERE id = ${candyId}`);
    const aboveStock = `Giá trị không được vượt quá ${stock}.`;
    await waitFor(async () => (await fieldError(app, quantityId())) === aboveStock, 3000, "the field's message");
    await pause(AFTER_AUTOSAVE_MS);
    assert.equal(draftLine().quantity, 1, "the order as stored before the refused text");
    assert.equal(await text(app, ".sales-cart-amount"), "—", "no line amount from the hidden quantity");
    await atBothSizes(app, "refused-quantity", { check: mainWider });
    // Enter keeps the focus in the refused field; leaving it shows the quantity from before, as stored.
    xkey(app, "Return");
    await pause(300);
    assert.equal(await activeId(app), quantityId());
    await blur(app);
    await waitFor(async () => (await fieldValue(app, quantityId())) === "1", 3000, "the quantity from before shown");
    assert.equal(await fieldError(app, quantityId()), null);
    xkey(app, "F8");
    await waitForFocus(app, "sales-review-cash");
    assert.equal(await text(app, "#sales-payment-review .payment-total dd"), "22.000 đ", "the review of one piece");
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, "#sales-payment-review")) === 0, 3000, "the review closed");
    // Corrected, the order is saved again.
    await lineField("F4", quantityId());
    xtype(app, "2");
    await waitFor(async () => draftLine()?.quantity === 2, 5000, "the corrected quantity saved");
  });

  test("a price with a comma is neither saved with the open order nor offered as a new price", async () => {
    await lineField("F5", priceId());
    try {
      xtype(app, "1,5");
      await waitFor(async () => (await fieldError(app, priceId())) === NOT_A_NUMBER, 3000, "the field's message");
      await pause(AFTER_AUTOSAVE_MS);
      assert.equal(draftLine().price, 22000, "the catalogue price stays stored");
      // Leaving the field asks nothing about the 1 đ it held before the comma.
      xkey(app, "Tab");
      await pause(400);
      assert.equal(await count(app, DIALOG), 0, `no price confirmation (focus on ${await activeText(app)})`);
    } finally {
      // The catalogue price back for the next test, whatever failed here (a failure here would hide that one).
      await closeDialogs(app);
      await lineField("F5", priceId()).catch(() => undefined);
      xtype(app, "22000");
      await waitFor(async () => (await fieldValue(app, priceId())) === "22.000", 3000).catch(() => undefined);
    }
  });

  test("a price above 10^12 is refused in the field; leaving it keeps the price, asks nothing, and the order goes on saving", async () => {
    await lineField("F5", priceId());
    xtype(app, "50000000000000", 30);
    await waitFor(async () => (await fieldError(app, priceId())) === "Giá trị không được vượt quá 1.000.000.000.000.", 3000, "the field's message");
    xkey(app, "Tab");
    await pause(400);
    assert.equal(await count(app, DIALOG), 0, "no price confirmation");
    assert.deepEqual([await fieldValue(app, priceId()), await fieldError(app, priceId())], ["22.000", null]);
    await app.driver.executeScript("document.getElementById('sales-note').focus()");
    xtype(app, "giao sau", 20);
    await waitFor(async () => query(dataHome, "SELECT note FROM sale_drafts")[0]?.note === "giao sau", 5000, "the note stored");
    assert.equal(draftLine().price, 22000);
    assert.equal(await count(app, ".notice--save"), 0, "no refused save");
  });

  test("a refused automatic save names its line, and says so until the order saves again", async () => {
    await lineField("F4", quantityId());
    xkey(app, "BackSpace");
    const saying = "Chưa lưu được Đơn 01: Dòng “Kẹo gừng” chưa có số lượng.";
    await waitForText(app, ".notice--save", saying);
    // Another change of the order, and another message of the page, leave it said.
    await app.driver.executeScript("document.getElementById('sales-note').focus()");
    xtype(app, " gio", 20);
    await pause(AFTER_AUTOSAVE_MS);
    assert.equal(await text(app, ".notice--save"), saying);
    await lineField("F4", quantityId());
    xtype(app, "3");
    await waitFor(async () => draftLine()?.quantity === 3, 5000, "the quantity stored");
    await gone(app, ".notice--save");
    assert.equal(query(dataHome, "SELECT note FROM sale_drafts")[0].note, "giao sau gio");
  });

  test("typed at once while the focus's selection is late, 22000 replaces the price 22.000 whole", async () => {
    await blur(app);
    // A busy page runs the zero-delay selection after the keys already typed: made late here on purpose.
    await app.driver.executeScript(`
      const plain = window.setTimeout;
      window.__plainSetTimeout = plain;
      window.setTimeout = (work, ms, ...rest) => plain(work, ms ? ms : 700, ...rest);`);
    try {
      xkey(app, "F5");
      xtype(app, "22000", 40);
      await pause(900);
    } finally {
      await app.driver.executeScript("window.setTimeout = window.__plainSetTimeout;");
    }
    assert.equal(await fieldValue(app, priceId()), "22.000");
    await pause(AFTER_AUTOSAVE_MS);
    assert.equal(draftLine().price, 22000);
  });

});

describe("refused amounts in the back office", () => {
  let app;
  let dataHome;
  let candyId;
  before(async () => {
    ({ app, dataHome, candyId } = await seededProgram((folder) => startOnPage(folder, "2", "product-keyword")));
  });
  afterEach(() => closeDialogs(app));
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("the product form does not save “Giá bán” 1,5 with Ctrl+S", async () => {
    await blur(app);
    xkey(app, "ctrl+n");
    await waitForFocus(app, "product-name-input");
    xtype(app, "Banh quy bo");
    await waitFor(async () => (await fieldValue(app, "product-name-input")) === "Banh quy bo", 3000, "the name typed");
    await app.driver.executeScript("document.getElementById('product-sale-price').focus()");
    await waitForFocus(app, "product-sale-price");
    await pause(100);
    xtype(app, "1,5");
    await waitFor(async () => (await fieldError(app, "product-sale-price")) === NOT_A_NUMBER, 3000, "the field's message");
    // From the field itself: leaving it would give back the price from before the typing.
    xkey(app, "ctrl+s");
    await pause(800);
    assert.deepEqual(query(dataHome, "SELECT sale_price FROM products WHERE name = 'Banh quy bo'"), [], "nothing saved");
    await waitForText(app, ".product-form-error", NOT_A_NUMBER);
    assert.equal(await activeId(app), "product-sale-price");
    assert.equal(await text(app, ".product-form__preview b"), "—", "no price previewed");
    await atBothSizes(app, "refused-product-price");
    xkey(app, "Escape");
  });

  test("a receipt line's quantity typed 0 keeps “Nhập kho” off and stores nothing", async () => {
    await blur(app);
    xkey(app, "ctrl+3");
    await waitFor(() => app.driver.executeScript("return document.getElementById('purchase-product-search') !== null"), 8000, "the purchases page");
    await blur(app);
    xkey(app, "F2");
    await waitForFocus(app, "purchase-product-search");
    xscan(app, CANDY);
    const quantityId = `purchase-quantity-${candyId}`;
    await waitFor(async () => (await count(app, `#${quantityId}`)) === 1, 5000, "the receipt line");
    await blur(app);
    xkey(app, "F4");
    await waitForFocus(app, quantityId);
    xtype(app, "24");
    await waitFor(async () => (await fieldValue(app, quantityId)) === "24", 3000, "24 typed");
    await app.driver.executeScript("arguments[0].select()", await app.driver.findElement({ id: quantityId }));
    xtype(app, "0");
    await waitFor(async () => (await fieldError(app, quantityId)) === AT_LEAST_1, 3000, "the field's message");
    xkey(app, "ctrl+Return");
    await pause(500);
    // Were the confirmation open, Enter would store the receipt.
    if ((await count(app, DIALOG)) > 0) xkey(app, "Return");
    await pause(800);
    assert.deepEqual(query(dataHome, "SELECT quantity FROM purchase_receipt_items"), [], "no receipt stored");
    assert.equal(await app.driver.executeScript("return document.querySelector('.purchase-submit').disabled"), true, "“Nhập kho” off");
    assert.equal(await text(app, ".purchase-line-total"), "—");
    await atBothSizes(app, "refused-purchase-quantity", { check: mainWider });
  });

  test("a payment typed above the balance previews nothing and records nothing", async () => {
    await blur(app);
    xkey(app, "ctrl+4");
    await waitFor(async () => (await text(app, ".debt-profile h2")) === "Chị Lan", 8000, "Chị Lan selected");
    await blur(app);
    xkey(app, "F4");
    await waitForFocus(app, "debt-amount");
    xtype(app, "130000");
    await waitFor(async () => (await fieldError(app, "debt-amount")) === "Giá trị không được vượt quá 120.500.", 3000, "the field's message");
    assert.equal(await text(app, ".debt-dialog-preview strong"), "—");
    xkey(app, "Return");
    await waitForText(app, "#debt-dialog .page-form-error", "Giá trị không được vượt quá 120.500.");
    assert.equal(await activeId(app), "debt-amount");
    await atBothSizes(app, "refused-debt-payment", { check: mainWider });
    await pause(500);
    assert.deepEqual(query(dataHome, "SELECT amount FROM debt_transactions WHERE transaction_type = 'payment'"), []);
  });
});
