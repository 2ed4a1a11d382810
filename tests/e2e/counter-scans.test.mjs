// A scan is a scan wherever the keys are: real X keys (xdotool) at a
// scanner's rhythm, 13 characters 8 ms apart and the Enter or Tab right
// after, with the focus in each of the counter's fields and with each of its
// dialogs open. After each, the rows are read back: no sale completed, no
// order deleted, no debt written, the field as it was, and the scanned item
// in the cart once.
// One chained scenario on one program: each test goes on from the cart and
// the order's fields the ones before left.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  activeId, activeText, atBothSizes, blur, count, freshDataHome, mainWider, productInput, query, removeFolder, startSales, text, waitFor, waitForFocus,
  waitForText,
} from "./support.mjs";
import { MODAL_DIALOG as DIALOG, closeDialogs, xburst, xkey, xtype } from "./xkeys.mjs";

const YOGURT = "8930004400623";
const CANDY = "8930004400111";
const NEW_CODE = "8930004409999";
const SEARCH = "sales-product-search";
/** A person's keys, 60 ms apart (xdotool splits its delay between press and release). */
const PERSON = 120;

describe("a scan wherever the keys are", () => {
  let app;
  let dataHome;
  let yogurt;
  let candy;
  /** How many Kẹo the cart must hold: each scan adds exactly one. */
  let candies = 0;

  before(async () => {
    const seeded = freshDataHome("velm-counter-scans-", [
      ["product_create", productInput("Sữa chua dâu", { barcode: YOGURT, price: 7000, stock: 200 })],
      ["product_create", productInput("Kẹo gừng", { barcode: CANDY, price: 2000, stock: 100 })],
      ["settings_qr_update", { input: { bankName: "Ngân hàng Thử", accountNumber: "0123456789", accountHolder: "CỬA HÀNG THỬ", qrImageMimeType: "", qrImageBytes: [], removeImage: false } }],
    ]);
    dataHome = seeded.dataHome;
    [yogurt, candy] = seeded.answers;
    app = await startSales({ dataHome });
    await waitForFocus(app, SEARCH);
    xburst(app, YOGURT);
    await waitFor(async () => (await shownQuantity(yogurt.id)) === 1, 5000, "the first line");
    await waitFor(() => storedLine(yogurt.id)?.quantity === 1, 5000, "the first line stored");
  });
  afterEach(() => closeDialogs(app));
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  const shownQuantity = (productId) =>
    app.driver.executeScript("const f = document.getElementById('sale-quantity-' + arguments[0]); return f ? Number(f.value.replace(/\\./g, '')) : 0", productId);
  const order = () => query(dataHome, "SELECT id, customer_name AS name, customer_phone AS phone, note, cash_received AS cash FROM sale_drafts")[0];
  const storedLine = (productId) => query(dataHome, `SELECT quantity, unit_price AS price FROM sale_draft_items WHERE product_id = ${productId}`)[0];
  const rows = () => ({
    sales: query(dataHome, "SELECT COUNT(*) AS n FROM sales_orders")[0].n,
    drafts: query(dataHome, "SELECT COUNT(*) AS n FROM sale_drafts")[0].n,
    debts: query(dataHome, "SELECT COUNT(*) AS n FROM debt_transactions")[0].n,
  });
  const value = (id) => app.driver.executeScript("return document.getElementById(arguments[0])?.value ?? null", id);

  /** The Kẹo of a scan shown and stored once: one more than before, and not two. */
  async function candyOnce(context) {
    candies += 1;
    await waitFor(async () => (await shownQuantity(candy.id)) >= candies, 5000, "").catch(async () =>
      assert.fail(`${context}: the scanned Kẹo never reached the cart (it shows ${await shownQuantity(candy.id)}, the focus is on ${await activeText(app)}, ` +
        `the message: ${await text(app, ".notice--error span")})`));
    await waitFor(() => storedLine(candy.id)?.quantity === candies, 3000, `${context}: ${candies} Kẹo stored`);
    assert.equal(await shownQuantity(candy.id), candies, `${context}: the scan added its item once`);
  }

  /**
   * A scan, once the page has handled its last key and drawn the frame after
   * it: a key listener of the test's own, added after the page's, sees the
   * ending last.
   */
  async function scanHandled(code, ending = "Return") {
    await app.driver.executeScript(`if (!window.__scanKeys) window.addEventListener("keydown", (e) => window.__scanKeys.push(e.key), true);
      window.__scanKeys = [];`);
    xburst(app, code, ending);
    await waitFor(() => app.driver.executeScript("return window.__scanKeys.length > 13 && ['Enter', 'Tab'].includes(window.__scanKeys.at(-1))"), 5000, "the scan's keys");
    await app.driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => setTimeout(done, 0))");
  }

  /** Focuses a field of the counter as a click does, its text selected. */
  const focusField = (id) => app.driver.executeScript("const f = document.getElementById(arguments[0]); f.focus(); f.select?.();", id);

  describe("with the focus in a field of the counter, the field keeps what it held", () => {
    for (const [name, id, typed, stored] of [
      ["Số điện thoại", "sales-customer-phone", "0912", (o) => o.phone],
      ["Ghi chú", "sales-note", "giao sau", (o) => o.note],
      ["Khách hàng", "sales-customer-name", "Chi Lan", (o) => o.name],
      ["Tiền khách đưa", "sales-cash-received", "50", (o) => String(o.cash)],
    ]) {
      test(`${name}: "${typed}" stays, the scan goes to the cart`, async () => {
        await focusField(id);
        xtype(app, typed, PERSON);
        await waitFor(async () => (await value(id)) === typed, 3000, `${typed} typed`);
        await waitFor(() => stored(order()) === typed, 3000, `${typed} stored`);
        const before = rows();
        xburst(app, CANDY);
        await candyOnce(name);
        assert.equal(await value(id), typed, `${name} holds what it held before the scan`);
        assert.equal(stored(order()), typed, `${name} as stored`);
        assert.deepEqual(rows(), before);
      });
    }

    for (const [name, key, field] of [["a line's quantity (F4)", "F4", "sale-quantity-"], ["a line's price (F5)", "F5", "sale-price-"]]) {
      test(`${name}: the line keeps its quantity and price, no price confirmation`, async () => {
        await focusField(SEARCH);
        const line = storedLine(yogurt.id);
        xkey(app, key);
        await waitForFocus(app, `${field}${yogurt.id}`);
        xburst(app, CANDY);
        await candyOnce(name);
        assert.equal(await count(app, DIALOG), 0, `no dialog opened: ${await text(app, DIALOG)}`);
        assert.deepEqual(storedLine(yogurt.id), line);
        assert.equal(await shownQuantity(yogurt.id), line.quantity);
      });
    }
  });

  describe("with a payment review open, the scan joins the order and nothing is completed", () => {
    for (const [name, key, focused] of [["cash (F8)", "F8", "sales-review-cash"], ["transfer (F9)", "F9", null], ["credit (F10)", "F10", null]]) {
      test(name, async () => {
        await blur(app);
        const before = rows();
        xkey(app, key);
        await waitFor(() => count(app, "#sales-payment-review"), 5000, "the review");
        if (focused) await waitForFocus(app, focused);
        else await waitFor(() => app.driver.executeScript("return document.activeElement?.classList.contains('payment-complete')"), 3000, "the focus on Hoàn tất");
        xburst(app, CANDY);
        await candyOnce(name);
        const total = 7000 * storedLine(yogurt.id).quantity + 2000 * candies;
        await waitForText(app, "#sales-payment-review .payment-total dd", `${total.toLocaleString("vi-VN")} đ`);
        assert.equal(await count(app, "#sales-payment-review"), 1, "the review stays open");
        if (focused) {
          assert.equal(await value(focused), "50", "the cash received as it was");
          await atBothSizes(app, "counter-scans-cash-review", { check: mainWider });
        }
        assert.deepEqual(rows(), before, "no sale, no debt");
      });
    }
  });

  describe("with a confirmation or a dialog of the shell open, the scan waits until it closes", () => {
    const cases = [
      ["the close confirmation (Ctrl+W)", async () => xkey(app, "ctrl+w"), "#sales-close-order"],
      ["the remove-line confirmation (Delete)", async () => xkey(app, "Delete"), "#sales-remove-line"],
      ["the price confirmation", async () => {
        xkey(app, "F5");
        await waitForFocus(app, `sale-price-${yogurt.id}`);
        xtype(app, "8000", PERSON);
        await waitFor(async () => (await value(`sale-price-${yogurt.id}`)) === "8.000", 3000, "8.000 typed");
        // The line holds the typed price while the question is open, and the
        // order is saved with it: stored before the question, so that what
        // the scan must leave alone is read after it.
        await waitFor(() => storedLine(yogurt.id)?.price === 8000, 5000, "8.000 stored");
        xkey(app, "Return");
      }, "#sales-price-confirm"],
      ["the shortcut help (F1)", async () => xkey(app, "F1"), ".shortcut-help-dialog"],
      ["the close-program dialog (Alt+F4)", async () => xkey(app, "alt+F4"), ".app-confirm-dialog"],
    ];
    for (const [name, open, selector] of cases) {
      test(name, async () => {
        await blur(app);
        const before = rows();
        await open();
        await waitFor(() => count(app, selector), 5000, name);
        const line = storedLine(yogurt.id);
        const focus = await activeText(app);
        await scanHandled(CANDY);
        assert.equal(await count(app, selector), 1, `${name} stays open`);
        assert.equal(await activeText(app), focus, "the focus where it was");
        assert.equal(await shownQuantity(candy.id), candies, "nothing added yet");
        assert.deepEqual(rows(), before, "no order deleted");
        assert.deepEqual(storedLine(yogurt.id), line, "the line as it was");
        xkey(app, "Escape");
        await waitFor(async () => (await count(app, selector)) === 0, 3000, `${name} closed`);
        await candyOnce(`after ${name}`);
        assert.equal(storedLine(yogurt.id).price, 7000, "the line's price as it was");
      });
    }
  });

  test("in the quick add the scan fills its barcode field, and nothing is created", async () => {
    await app.driver.findElement(app.By.css("button.sales-quick-add")).click();
    await waitForFocus(app, "sales-quick-name");
    const products = query(dataHome, "SELECT COUNT(*) AS n FROM products")[0].n;
    await scanHandled(NEW_CODE);
    assert.equal(await value("sales-quick-barcode"), NEW_CODE, `the name field holds ${await value("sales-quick-name")}`);
    assert.equal(await value("sales-quick-name"), "");
    assert.equal(await count(app, "#sales-quick-add"), 1, "the dialog stays open");
    assert.equal(await activeId(app), "sales-quick-name");
    assert.equal(query(dataHome, "SELECT COUNT(*) AS n FROM products")[0].n, products);
    xkey(app, "Escape");
  });

  test("a scanner that ends with Tab adds its item each time, and the search field keeps the focus", async () => {
    await focusField(SEARCH);
    for (const round of [1, 2]) {
      xburst(app, CANDY, "Tab");
      await candyOnce(`Tab scan ${round}`);
      assert.equal(await value(SEARCH), "", "the field is emptied");
      assert.equal(await activeId(app), SEARCH);
    }
  });
});
