// The counter under a scanner and a cashier's hands, with real X keys
// (xdotool): a scanner types 13 digits 8 ms apart, then Enter. Refused scans,
// a scan right after a printed sale, the keys of a line's quantity and price
// fields, the focus after the shell's dialogs and after a click on the print
// check box, and the shortcut help read from the keyboard. Each scan is read
// back from the open order the database holds.
// One chained scenario on one program: each test goes on from the open
// orders, stock and check box the ones before left.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { waitForToast } from "./harness.mjs";
import {
  activeId, activeText, atBothSizes, blur, count, coveredByToast, freshDataHome, mainWider, nextPrint, pdfPages, pdfText, printedFiles, productInput, query, removeFolder,
  startSales, text, waitFor, waitForFocus, waitForText,
} from "./support.mjs";
import { MODAL_DIALOG as DIALOG, closeDialogs, xkey, xscan, xtype } from "./xkeys.mjs";

const YOGURT = "8930004400623";
const LAST_ONE = "8930004400111";
const SOLD_OUT = "8930004400222";
const UNKNOWN = "8930000009999";
const SCANNER_MS = 8;

const SEARCH = "sales-product-search";

describe("the counter under a scanner", () => {
  let app;
  let dataHome;
  const productIds = {};

  before(async () => {
    const seeded = freshDataHome("velm-counter-keys-", [
      ["product_create", productInput("Sữa chua dâu", { barcode: YOGURT, price: 7000, stock: 200, unit: "Gói" })],
      ["product_create", productInput("Bánh flan", { barcode: LAST_ONE, price: 9000, stock: 1, unit: "Gói" })],
      ["product_create", productInput("Kem que", { barcode: SOLD_OUT, price: 5000, stock: 0, unit: "Gói" })],
    ]);
    dataHome = seeded.dataHome;
    [productIds.yogurt, productIds.lastOne] = seeded.answers.map((p) => p.id);
    app = await startSales({ dataHome });
    await waitForFocus(app, SEARCH);
  });
  afterEach(() => closeDialogs(app));
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  const field = () =>
    app.driver.executeScript("const f = document.getElementById(arguments[0]); return { value: f.value, start: f.selectionStart, end: f.selectionEnd }", SEARCH);
  const errorText = () => text(app, ".app-page-toasts .notice--error span");
  /** The quantity of a product in the active open order, as the page shows it. */
  const shownQuantity = (productId) =>
    app.driver.executeScript("const f = document.getElementById('sale-quantity-' + arguments[0]); return f ? Number(f.value.replace(/\\./g, '')) : 0", productId);
  /** The quantity the database holds for the product in the newest open order. */
  const storedQuantity = (productId) =>
    query(dataHome, `SELECT i.quantity FROM sale_draft_items i JOIN sale_drafts d ON d.id = i.draft_id
      WHERE i.product_id = ${productId} ORDER BY d.created_at DESC LIMIT 1`)[0]?.quantity ?? 0;

  /** A scan that must leave `expected` of `productId` in the cart, shown and stored. */
  async function scanInto(code, productId, expected, context) {
    xscan(app, code, SCANNER_MS);
    await waitFor(async () => (await shownQuantity(productId)) === expected, 5000, "").catch(async () => {
      assert.fail(`${context}: the scan of ${code} never made ${expected} in the cart; the field holds ${JSON.stringify(await field())}, ` +
        `the cart ${await shownQuantity(productId)}, the message ${await errorText()}, the focus on ${await activeText(app)}`);
    });
    assert.equal((await field()).value, "", `${context}: the field is emptied`);
    await waitFor(() => storedQuantity(productId) === expected, 3000, `${context}: quantity ${expected} stored`);
  }

  /** A scan that must put one more of `productId` in the cart. */
  const scanLands = async (code, productId, context) => scanInto(code, productId, (await shownQuantity(productId)) + 1, context);

  test("a refused scan stays, selected whole and with its message; the next scan replaces it", async () => {
    await scanLands(LAST_ONE, productIds.lastOne, "the last Bánh flan");
    for (const [code, message] of [
      [UNKNOWN, "Không tìm thấy hàng hóa. Bạn có thể thêm nhanh để bán ngay."],
      [SOLD_OUT, "Kem que đã hết hàng."],
      [LAST_ONE, "Bánh flan chỉ còn 1 Gói."],
    ]) {
      xscan(app, code, SCANNER_MS);
      await waitForText(app, ".app-page-toasts .notice--error span", message);
      assert.deepEqual(await field(), { value: code, start: 0, end: code.length }, `after ${message}`);
      assert.equal(await activeId(app), SEARCH);
      await scanLands(YOGURT, productIds.yogurt, `after "${message}"`);
    }
  });

  test("a scan 0.12 s after completing a printed sale lands whole in the next order", async () => {
    await waitForFocus(app, SEARCH);
    await scanLands(YOGURT, productIds.yogurt, "the line to sell");
    await app.driver.findElement(app.By.css(".checkout-print input")).click();
    for (let round = 1; round <= 3; round++) {
      const sales = query(dataHome, "SELECT COUNT(*) AS n FROM sales_orders")[0].n;
      const prints = printedFiles(dataHome).length;
      // The first round presses F8 with no field focused; the next ones from the scan
      // field, where the focus is after a sale, as a cashier does.
      if (round > 1) await waitForFocus(app, SEARCH);
      else await blur(app);
      xkey(app, "F8");
      await waitForFocus(app, "sales-review-cash");
      xkey(app, "F3");
      await waitForText(app, ".payment-cash .sales-balance", "Tiền thừa0 đ");
      xkey(app, "Return");
      await new Promise((r) => setTimeout(r, 120));
      await scanInto(YOGURT, productIds.yogurt, 1, `round ${round}: the scan after the sale`);
      assert.equal(query(dataHome, "SELECT COUNT(*) AS n FROM sales_orders")[0].n, sales + 1);
      const receipt = await nextPrint(app, dataHome, prints);
      assert.match(pdfText(receipt), /PHIẾU BÁN HÀNG/);
      assert.equal(pdfPages(receipt).pages, 1, "the receipt alone, on one page");
    }
  });

  test("with the focus on the print check box F9 and F10 open their reviews and a scan lands in the cart", async () => {
    for (const [key, title] of [["F10", "Thanh toán ghi nợ"], ["F9", "Chưa cấu hình tài khoản nhận tiền trong Cài đặt."]]) {
      await app.driver.findElement(app.By.css(".checkout-print input")).click();
      assert.equal(await app.driver.executeScript("return document.activeElement.type"), "checkbox");
      xkey(app, key);
      // Without a bank account the transfer is refused with its message: F9 acted.
      await waitForText(app, key === "F10" ? "#sales-payment-review-title" : ".app-page-toasts .notice--error span", title);
      if (key === "F10") {
        xkey(app, "Escape");
        await waitFor(async () => (await count(app, DIALOG)) === 0, 3000, "the review closed");
      }
    }
    await app.driver.findElement(app.By.css(".checkout-print input")).click();
    await scanLands(YOGURT, productIds.yogurt, "the focus on the check box");
  });

  describe("a line's quantity and price fields", () => {
    before(async () => {
      await waitForFocus(app, SEARCH);
      if ((await shownQuantity(productIds.yogurt)) === 0) await scanLands(YOGURT, productIds.yogurt, "the line");
    });
    const cases = [
      ["F4, 3, Enter", ["F4"], "3", ["Return"], 3],
      ["F4, 5, Esc", ["F4"], "5", ["Escape"], 5],
      ["F4, 4, F2", ["F4"], "4", ["F2"], 4],
      ["F5, Enter", ["F5"], "", ["Return"], null],
      ["F5, Esc", ["F5"], "", ["Escape"], null],
      ["F5, F2", ["F5"], "", ["F2"], null],
    ];
    for (const [name, open, typed, leave, quantity] of cases) {
      test(`${name} gives the focus back to the scan field`, async () => {
        await blur(app);
        xkey(app, ...open);
        await waitFor(async () => /^sale-(quantity|price)-/.test(await activeId(app)), 3000, "the line's field");
        if (typed) {
          await waitFor(() => app.driver.executeScript("const f = document.activeElement; return f.selectionStart === 0 && f.selectionEnd === f.value.length"), 3000, "the field's text selected");
          xtype(app, typed);
          await waitFor(async () => (await shownQuantity(productIds.yogurt)) === quantity, 3000, `quantity ${quantity}`);
        }
        xkey(app, ...leave);
        await waitForFocus(app, SEARCH);
        assert.equal(await count(app, DIALOG), 0, "no price confirmation for a price left as it was");
        await scanLands(YOGURT, productIds.yogurt, name);
      });
    }
  });

  test("Enter in a quantity field that shows a refused text keeps the focus there, with its message", async () => {
    await blur(app);
    xkey(app, "F4");
    const id = `sale-quantity-${productIds.yogurt}`;
    await waitForFocus(app, id);
    await waitFor(() => app.driver.executeScript("const f = document.activeElement; return f.selectionStart === 0 && f.selectionEnd === f.value.length"), 3000, "the field's text selected");
    xtype(app, "999");
    await waitForText(app, ".sales-cart .numeric-input__error", /^Giá trị không được vượt quá /);
    xkey(app, "Return");
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await activeId(app), id);
    xkey(app, "ctrl+a");
    xtype(app, "2");
    await waitFor(async () => (await shownQuantity(productIds.yogurt)) === 2, 3000, "quantity 2");
    xkey(app, "Return");
    await waitForFocus(app, SEARCH);
    await scanLands(YOGURT, productIds.yogurt, "after the mended quantity");
  });

  describe("the shell's dialogs give the focus back", () => {
    for (const [name, open, close] of [
      ["the shortcut help, closed with Esc", "F1", ["Escape"]],
      ["the shortcut help, closed with F1", "F1", ["F1"]],
      ["the close confirmation, closed with Esc", "alt+F4", ["Escape"]],
      ["the close confirmation, closed with Quay lại", "alt+F4", ["Return"]],
    ]) {
      test(`${name}: the next scan lands in the cart`, async () => {
        await waitForFocus(app, SEARCH);
        xkey(app, open);
        await waitFor(() => count(app, DIALOG), 5000, name);
        xkey(app, ...close);
        await waitFor(async () => (await count(app, DIALOG)) === 0, 5000, `${name} closed`);
        assert.equal(await activeId(app), SEARCH, `the focus after ${name} is on ${await activeText(app)}`);
        await scanLands(YOGURT, productIds.yogurt, name);
      });
    }
  });

  test("the shortcut help lists the counter's keys first and scrolls with the arrows, the page keys, Home and End", async () => {
    await waitForFocus(app, SEARCH);
    xkey(app, "F1");
    await waitFor(() => count(app, ".shortcut-help-dialog"), 5000, "the help");
    const groups = await app.driver.executeScript("return [...document.querySelectorAll('.shortcut-help-group h3')].map((h) => h.textContent)");
    assert.deepEqual(groups.slice(0, 3), ["Bán hàng", "Thanh toán", "Dòng hàng bán"], groups.join(", "));
    assert.deepEqual(groups.slice(-2), ["Chung", "Điều hướng"], groups.join(", "));
    const scroll = () => app.driver.executeScript(`const c = document.querySelector(".shortcut-help-content");
      return { top: Math.round(c.scrollTop), end: Math.round(c.scrollHeight - c.clientHeight) }`);
    assert.ok((await scroll()).end > 0, "the list is taller than its box");
    await atBothSizes(app, "counter-keys-help", { check: mainWider });
    const steps = [["Down", (s, p) => s.top > p.top], ["Next", (s, p) => s.top > p.top], ["Up", (s, p) => s.top < p.top],
      ["End", (s) => s.top === s.end], ["Prior", (s, p) => s.top < p.top], ["Home", (s) => s.top === 0],
      ["space", (s) => s.top === 0]];
    let previous = await scroll();
    for (const [key, moved] of steps) {
      xkey(app, key);
      await waitFor(async () => moved(await scroll(), previous), 3000, "").catch(async () => assert.fail(`${key} did not scroll the help: ${JSON.stringify(await scroll())}`));
      previous = await scroll();
    }
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await count(app, ".shortcut-help-dialog"), 1, "Space left the help open");
    await atBothSizes(app, "counter-keys-help-end", { check: mainWider });
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, ".shortcut-help-dialog")) === 0, 3000, "the help closed");
  });

  test("the backup toast stays clear of the checkout panel's buttons", async () => {
    await blur(app);
    xkey(app, "ctrl+shift+b");
    await waitForToast(app, /^Sao lưu thành công lúc/);
    const covered = coveredByToast(".sales-page button, .sales-page input, .sales-page textarea");
    await atBothSizes(app, "counter-keys-backup-toast", { check: covered });
    await app.driver.findElement(app.By.css(".app-global-toast button")).click();
  });
});
