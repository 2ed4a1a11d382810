// An amount a money or quantity field shows as wrong is never used: typed
// with real X keys, then the rows read back. The counter (the cash received,
// a quantity over the stock, a price with a comma, and the selection a busy
// page makes late) on one program; the product form, a receipt line and a
// debt payment on another. On each program the tests are one chained
// scenario: each goes on from the page the test before left.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  activeId, activeText, atBothSizes, blur, count, freshDataHome, mainWider, productInput, query, removeFolder, startOnPage, startSales,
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

  test("17 nines and Enter in “Tiền khách đưa” complete nothing; the field's message is shown and the focus stays in it", async () => {
    await candyLine();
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
    const draft = query(dataHome, "SELECT cash_received AS cash FROM sale_drafts")[0];
    assert.ok(draft.cash < 1e12, `the open order holds no part of the refused amount: ${draft.cash}`);
    // Leaving the review for the cart: the cash field gives up its text.
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, "#sales-payment-review")) === 0, 3000, "the review closed");
  });

  test("a quantity over the stock reaches neither the open order's rows nor the payment", async () => {
    await lineField("F4", quantityId());
    xtype(app, "999");
    // 49 in stock, less any sold by a test before.
    const [{ stock }] = query(dataHome, `SELECT stock FROM products WHERE id = ${candyId}`);
    const aboveStock = `Giá trị không được vượt quá ${stock}.`;
    await waitFor(async () => (await fieldError(app, quantityId())) === aboveStock, 3000, "the field's message");
    await pause(AFTER_AUTOSAVE_MS);
    assert.equal(draftLine().quantity, 1, "the order as stored before the refused text");
    assert.equal(await text(app, ".sales-cart-amount"), "—", "no line amount from the hidden quantity");
    await blur(app);
    xkey(app, "F8");
    await waitForText(app, ".notice--error", aboveStock);
    assert.equal(await count(app, "#sales-payment-review"), 0, "the review does not open");
    assert.equal(await activeId(app), quantityId());
    await atBothSizes(app, "refused-quantity", { check: mainWider });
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
    await app.driver.executeScript("document.getElementById('product-name-input').focus()");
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
