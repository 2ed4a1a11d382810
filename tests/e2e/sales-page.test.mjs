// The Sales page in the real window: open orders kept across restarts,
// scanning, the three payments, the printed receipt, the history with its
// returns, undo and double Enter, and a sale made with the keyboard alone.
// "sales counter" and "the cart's messages" are each one chained scenario on
// one program: each test goes on from the orders, stock, prints and settings
// the ones before left. The tests of the other two describes are independent.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { Key } from "selenium-webdriver";
import { resizeView, waitForToast } from "./harness.mjs";
import {
  SIZES, atBothSizes, blur, chord, clickInView, count, focusSearch, freshDataHome, must, nextPrint, pdfPages, pdfText, press, printedFiles, productInput, query,
  removeFolder, renderPdf, scan, startSales, text, texts, waitFor, waitForFocus, waitForText,
} from "./support.mjs";

// The first-run catalogue has "Nước suối chai 500ml" (barcode 8935049501555,
// 6.000 đ, 72 in stock) and "Bánh quy bơ" with no stock.
const WATER = "8935049501555";

/** A fresh data folder: the first-run catalogue and `products` (product_create's arguments). */
const salesDataHome = (products = []) => freshDataHome("velm-sales-", products.map((p) => ["product_create", p])).dataHome;
/** A product as these tests stock it: 50 bottles at 10.000 đ unless `fields` say otherwise. */
const shelfProduct = (name, fields) => productInput(name, { price: 10000, stock: 50, unit: "Chai", ...fields });

/** The counter's buttons that lie outside the window, and the page grown wider than it. */
const controlsOutside = (app) => app.driver.executeScript(`
  const out = [];
  if (document.documentElement.scrollWidth > window.innerWidth) out.push("page wider than the window");
  for (const el of document.querySelectorAll(".checkout-panel button, .sales-dialog button, .sales-toolbar > button, .sales-history-filter button")) {
    const r = el.getBoundingClientRect();
    if (r.width > 0 && (r.right > window.innerWidth + 0.5 || r.bottom > window.innerHeight + 0.5)) out.push(el.textContent);
  }
  return out;`);

/**
 * The counter reads the settings when it mounts: to the Products page and
 * back, until the search field has taken the focus a frame after the
 * counter shows (a blur before that leaves the next key in the field).
 */
async function remountCounter(app) {
  await chord(app, [Key.CONTROL], "2");
  await waitForText(app, ".page-heading h1", "Hàng hóa");
  await chord(app, [Key.CONTROL], "1");
  await waitFor(async () => (await count(app, ".sales-tab")) > 0, 5000, "the counter");
  await waitForFocus(app, "sales-product-search");
}

/** Leaves the history or a dialog for the counter. */
async function backToCounter(app) {
  await press(app, Key.ESCAPE);
  await waitFor(async () => (await count(app, ".sales-counter")) === 1, 3000, "the counter");
}

/** Scans one more water into the open order, then presses `key` with the focus out of the fields. */
async function scanWaterThenPress(app, key) {
  await focusSearch(app);
  await scan(app, WATER);
  await blur(app);
  await press(app, key);
}

/** The open orders the database holds. */
const storedDrafts = (app) => must(app, "sale_drafts_list");

/** The cart as shown: name and quantity of each line. */
const cartLines = (app) =>
  app.driver.executeScript(`return [...document.querySelectorAll(".sales-cart-table tbody tr")].map((row) =>
    [row.querySelector(".sales-cart-product strong").textContent, row.querySelector("input[id^=sale-quantity-]").value])`);

/** Tabs out of fields: the counter's function keys do not act inside one. */
async function leaveField(app) {
  for (let i = 0; i < 6; i++) {
    const editable = await app.driver.executeScript(
      "const e = document.activeElement; return !!e && (e.tagName === 'INPUT' || e.tagName === 'TEXTAREA' || e.tagName === 'SELECT')");
    if (!editable) return;
    await app.driver.actions().sendKeys(Key.TAB).perform();
  }
  throw new Error("the focus stayed in a field");
}

/** The width in mm of the widest dark horizontal run in a greyscale render (the dashed rules). */
function widestRuleMm(file, dpi = 254) {
  const pgm = execFileSync("pdftoppm", ["-gray", "-r", String(dpi), "-f", "1", "-l", "1", "-singlefile", file],
    { maxBuffer: 256 * 1024 * 1024 });
  // P5\n<w> <h>\n255\n<bytes>
  const header = pgm.toString("latin1", 0, 64).match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  const [width, height] = [Number(header[1]), Number(header[2])];
  const pixels = pgm.subarray(header[0].length);
  let widest = 0;
  for (let y = 0; y < height; y++) {
    let first = -1;
    let last = -1;
    let dark = 0;
    for (let x = 0; x < width; x++) {
      if (pixels[y * width + x] < 128) {
        if (first < 0) first = x;
        last = x;
        dark++;
      }
    }
    // A dashed rule: dark over about half of its span, across most of it.
    if (first >= 0 && dark > (last - first) * 0.4 && last - first > widest) widest = last - first;
  }
  return ((widest + 1) * 25.4) / dpi;
}

/**
 * What of the elements matching `selector` cannot be seen whole: cut by the
 * window or by a scrolling or clipping box around them, or a text wider than
 * its own box. Answers one description per fault.
 */
const cutOff = (app, selector) =>
  app.driver.executeScript(`
    const faults = [];
    const name = (e) => (e.getAttribute("aria-label") || e.textContent || e.className).trim().slice(0, 40);
    for (const el of document.querySelectorAll(arguments[0])) {
      const r = el.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) continue;
      if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) faults.push(name(el) + ": outside the window");
      for (let box = el.parentElement; box && box !== document.body; box = box.parentElement) {
        const style = getComputedStyle(box);
        if (style.overflowX === "visible" && style.overflowY === "visible") continue;
        const b = box.getBoundingClientRect();
        if (r.left < b.left - 0.5 || r.top < b.top - 0.5 || r.right > b.right + 0.5 || r.bottom > b.bottom + 0.5)
          faults.push(name(el) + ": cut by " + box.className);
      }
      if (el.scrollWidth > el.clientWidth + 1) faults.push(name(el) + ": text wider than its box");
    }
    return faults;`, selector);

/** The elements matching `selector` whose text runs over more than one line. */
const wrapped = (app, selector) =>
  app.driver.executeScript(`
    return [...document.querySelectorAll(arguments[0])].filter((el) => {
      const tops = [];
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.textContent.trim() === "") continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const r of range.getClientRects()) if (r.width > 0) tops.push(r.top);
      }
      tops.sort((a, b) => a - b);
      // A new line starts well below the one before; texts of another size on one line differ by a few pixels.
      return tops.some((top, i) => i > 0 && top - tops[i - 1] > 8);
    }).map((el) => el.textContent.trim());`, selector);

/** Completes the order shown in the open payment review by pressing its button. */
async function completeReview(app) {
  await app.driver.findElement(app.By.css(".payment-complete")).click();
  await waitFor(async () => (await count(app, "#sales-payment-review")) === 0, 5000, "the review to close");
}

const lastOrder = (dataHome) => query(dataHome, "SELECT * FROM sales_orders ORDER BY id DESC LIMIT 1")[0];

describe("sales counter", () => {
  let app;
  let dataHome;
  before(async () => {
    dataHome = salesDataHome([
      shelfProduct(`Bánh quế ${WATER} vị dâu`, { price: 15000 }),
      ...Array.from({ length: 20 }, (_, i) => shelfProduct(`Hàng thử ${String(i + 1).padStart(2, "0")}`, { barcode: `200000000${String(i).padStart(4, "0")}`, price: 1000 + i })),
    ]);
    app = await startSales({ dataHome });
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });
  // Each test starts at the counter, whatever the one before left open.
  afterEach(async () => {
    for (let i = 0; i < 4 && (await count(app, ".sales-counter")) === 0 || (await count(app, ".sales-dialog")) > 0; i++) {
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
      await new Promise((r) => setTimeout(r, 150));
    }
  });

  test("a fresh start shows one order Đơn 01, stored about half a second later", async () => {
    assert.deepEqual(await texts(app, ".sales-tab-label"), ["Đơn 01"]);
    const started = Date.now();
    const stored = await waitFor(async () => {
      const drafts = await storedDrafts(app);
      return drafts.length === 1 ? drafts : null;
    }, 3000, "the first save");
    assert.ok(Date.now() - started < 1500, `stored after ${Date.now() - started} ms`);
    assert.equal(stored[0].label, "Đơn 01");
  });

  test("a scanned barcode adds its product even when another name holds the digits; a second scan adds one more", async () => {
    await focusSearch(app);
    await scan(app, WATER);
    await waitFor(async () => (await cartLines(app)).length === 1, 3000, "the line");
    await scan(app, WATER);
    await waitFor(async () => (await cartLines(app))[0]?.[1] === "2", 3000, "quantity 2");
    assert.deepEqual(await cartLines(app), [["Nước suối chai 500ml", "2"]]);
    assert.equal(await app.driver.executeScript("return document.activeElement.id"), "sales-product-search");
    await scan(app, "Bánh quy bơ");
    await waitForText(app, ".app-page-toasts .notice--error span", "Bánh quy bơ đã hết hàng.");
    await app.driver.findElement(app.By.css(".app-page-toasts .notice--error button")).click();
  });

  test("stock running out shows how much is left", async () => {
    await app.driver.executeScript("document.getElementById('sale-quantity-' + arguments[0]).focus()", await waterId());
    const field = await app.driver.switchTo().activeElement();
    await field.sendKeys(Key.chord(Key.CONTROL, "a"));
    await field.sendKeys("72");
    await waitFor(async () => (await cartLines(app))[0]?.[1] === "72", 3000, "quantity 72");
    await focusSearch(app);
    await scan(app, WATER);
    await waitForText(app, ".app-page-toasts .notice--error span", "Nước suối chai 500ml chỉ còn 72 Chai.");
    await app.driver.findElement(app.By.css(".app-page-toasts .notice--error button")).click();
    const input = await app.driver.findElement(app.By.id(`sale-quantity-${await waterId()}`));
    await input.sendKeys(Key.chord(Key.CONTROL, "a"));
    await input.sendKeys("2");
    await waitFor(async () => (await cartLines(app))[0]?.[1] === "2", 3000, "quantity back to 2");
  });

  async function waterId() {
    return query(dataHome, `SELECT id FROM products WHERE barcode = '${WATER}'`)[0].id;
  }

  test("a cash sale with a quick amount: change, rows, the tab gone for good and an 80 mm receipt", async () => {
    const [, second] = await app.driver.findElements(app.By.css(".checkout-quick button"));
    assert.equal(await second.getText(), "20.000");
    await clickInView(app, second);
    await waitForText(app, ".checkout-panel .sales-balance", "Tiền thừa8.000 đ");
    await clickInView(app, await app.driver.findElement(app.By.css(".checkout-print input")));
    const soldId = (await storedDrafts(app))[0]?.id;
    const printsBefore = printedFiles(dataHome).length;
    await blur(app);
    await press(app, Key.F8);
    await waitForText(app, "#sales-payment-review-title", "Thanh toán tiền mặt");
    await atBothSizes(app, "sales-payment-review", { check: controlsOutside });
    await completeReview(app);
    const toast = await waitForToast(app, /^Đã hoàn tất DH-\d{6} · 12\.000 đ\.$/);
    const order = lastOrder(dataHome);
    assert.equal(toast, `Đã hoàn tất ${order.code} · 12.000 đ.`);
    assert.equal(order.payment_method, "cash");
    assert.deepEqual(query(dataHome, `SELECT quantity, unit_price, line_total FROM sales_order_items WHERE sale_order_id = ${order.id}`),
      [{ quantity: 2, unit_price: 6000, line_total: 12000 }]);
    assert.deepEqual(query(dataHome, `SELECT method, amount, cash_received, change_due FROM sales_payments WHERE sale_order_id = ${order.id}`),
      [{ method: "cash", amount: 12000, cash_received: 20000, change_due: 8000 }]);
    assert.deepEqual(query(dataHome, `SELECT quantity_before, quantity_after, reason FROM inventory_movements WHERE reason = 'Bán hàng ${order.code}'`),
      [{ quantity_before: 72, quantity_after: 70, reason: `Bán hàng ${order.code}` }]);
    assert.deepEqual(await cartLines(app), []);
    assert.deepEqual(await texts(app, ".sales-tab-label"), ["Đơn 01"]);
    // The fresh order stored in the sold one's place, once the page has saved it; then no late save brings that back.
    let drafts = [];
    await waitFor(async () => (drafts = await storedDrafts(app)).length === 1 && drafts[0].id !== soldId, 5000,
      () => `the fresh order stored alone: ${JSON.stringify(drafts.map((d) => d.id))}, the sold one ${soldId}`);
    await new Promise((r) => setTimeout(r, 2000));
    drafts = await storedDrafts(app);
    assert.ok(!drafts.some((d) => d.id === soldId), "the sold order came back");
    assert.equal(drafts.length, 1);

    const pdf = await nextPrint(app, dataHome, printsBefore);
    const page = pdfPages(pdf);
    assert.equal(page.pages, 1);
    assert.ok(Math.abs(page.widthMm - 80) < 0.5, `width ${page.widthMm}`);
    renderPdf(pdf, "sales-receipt-cash");
  });

  let twenty;
  const reprint = async (order) => {
    const keyword = await app.driver.findElement(app.By.id("sales-history-keyword"));
    await keyword.sendKeys(Key.chord(Key.CONTROL, "a"));
    await keyword.sendKeys(Key.BACK_SPACE);
    await keyword.sendKeys(order.code, Key.ENTER);
    await waitForText(app, ".sales-history-detail h3", order.code);
    const before = printedFiles(dataHome).length;
    await app.driver.findElement(app.By.xpath("//button[contains(., 'In lại phiếu')]")).click();
    return nextPrint(app, dataHome, before);
  };

  test("the receipt's height follows its lines, one page each", async () => {
    const ids = query(dataHome, "SELECT id, sale_price FROM products WHERE name LIKE 'Hàng thử %' ORDER BY name");
    const sell = (lines) => must(app, "sale_checkout", { input: {
      draftId: null, customerName: "", customerPhone: "", note: "", paymentMethod: "transfer", cashReceived: 0,
      items: lines.map((p) => ({ productId: p.id, quantity: 1, unitPrice: p.sale_price })),
    } });
    const one = await sell(ids.slice(0, 1));
    twenty = await sell(ids);
    await blur(app);
    await press(app, Key.F3);
    await waitForText(app, ".sales-history-heading h2", "Lịch sử bán hàng");
    const short = pdfPages(await reprint(one));
    const longFile = await reprint(twenty);
    const long = pdfPages(longFile);
    renderPdf(longFile, "sales-receipt-20-lines");
    assert.deepEqual([short.pages, long.pages], [1, 1]);
    assert.ok(long.heightMm > short.heightMm + 60, `${short.heightMm} mm and ${long.heightMm} mm`);
    const wide = widestRuleMm(longFile);
    // The rules span the block inside its 3 mm padding: 70 - 6 mm.
    assert.ok(Math.abs(wide - 64) < 1.5, `rule ${wide} mm`);

    await backToCounter(app);
  });

  test("a sale on credit raises the customer's debt", async () => {
    await scanWaterThenPress(app, Key.F10);
    await waitForText(app, "#sales-payment-review-title", "Thanh toán ghi nợ");
    await completeReview(app).catch(() => {});
    await waitForText(app, ".payment-error", "Vui lòng nhập tên khách khi bán ghi nợ.");
    await press(app, Key.ESCAPE);
    await app.driver.findElement(app.By.id("sales-customer-name")).sendKeys("Chị Hoa");
    await blur(app);
    await press(app, Key.F10);
    const prints = printedFiles(dataHome).length;
    await completeReview(app);
    await waitForToast(app, /^Đã hoàn tất/);
    const debt = query(dataHome, "SELECT balance FROM debtors WHERE name = 'Chị Hoa'");
    assert.deepEqual(debt, [{ balance: 6000 }]);
    // The print after a sale is still on since the cash sale.
    const receipt = pdfText(await nextPrint(app, dataHome, prints));
    assert.match(receipt, new RegExp(lastOrder(dataHome).code));
    assert.match(receipt, /Khách hàng: Chị Hoa/);
  });

  /** F6 on the order shown in the history opens its return. */
  const openReturn = async (code) => {
    await press(app, Key.F6);
    await waitForText(app, "#sales-return-dialog-title", `Trả hàng · ${code}`);
  };
  /** Types the first line's quantity and the reason into the open return. */
  const typeReturn = async (quantity, reason) => {
    const field = await app.driver.findElement(app.By.css("[id^=sales-return-quantity-]"));
    // Separate calls: a chord inside a longer sequence keeps Ctrl held.
    await field.sendKeys(Key.chord(Key.CONTROL, "a"));
    await field.sendKeys(quantity);
    await app.driver.findElement(app.By.id("sales-return-reason")).sendKeys(reason);
  };

  test("history: filter, open, partial and full return", async () => {
    const cashOrder = query(dataHome, "SELECT code FROM sales_orders WHERE payment_method = 'cash' ORDER BY id LIMIT 1")[0].code;
    await app.driver.findElement(app.By.css(".sales-history-button")).click();
    await waitForText(app, ".sales-history-heading h2", "Lịch sử bán hàng");
    const keyword = await app.driver.findElement(app.By.id("sales-history-keyword"));
    await keyword.sendKeys(Key.chord(Key.CONTROL, "a"));
    await keyword.sendKeys(Key.BACK_SPACE);
    await app.driver.findElement(app.By.css(".sales-history-search")).click();
    await waitFor(async () => (await count(app, ".sales-history-table tbody tr")) >= 4, 3000, "today's orders");
    await keyword.sendKeys(cashOrder.toLowerCase());
    await app.driver.findElement(app.By.css(".sales-history-search")).click();
    await waitFor(async () => (await count(app, ".sales-history-table tbody tr")) === 1, 3000, "one row");
    await app.driver.findElement(app.By.css(".sales-history-table tbody tr td:nth-child(3)")).click();
    await waitForText(app, ".sales-history-detail h3", cashOrder);
    await atBothSizes(app, "sales-history", { check: controlsOutside });

    await openReturn(cashOrder);
    await typeReturn("1", "ab");
    await app.driver.findElement(app.By.css(".sales-return-submit")).click();
    await waitForText(app, ".app-page-toasts .notice--error span", "Chọn hàng cần trả và nhập lý do ít nhất 3 ký tự.");
    await app.driver.findElement(app.By.id("sales-return-reason")).sendKeys("c khách đổi ý");
    await atBothSizes(app, "sales-return-dialog", { check: controlsOutside });
    await app.driver.findElement(app.By.css(".sales-return-submit")).click();
    await waitForToast(app, `Đã ghi nhận trả hàng cho ${cashOrder}.`);
    await waitForText(app, ".sales-history-detail .sales-status", "Đã trả một phần");
    assert.match(await text(app, ".sales-detail-lines"), /· Đã trả 1/);

    await openReturn(cashOrder);
    assert.match(await text(app, ".sales-return-lines"), /Còn được trả 1/);
    await typeReturn("1", "Trả nốt phần còn lại");
    await app.driver.findElement(app.By.css(".sales-return-submit")).click();
    await waitForText(app, ".sales-history-detail .sales-status", "Đã trả toàn bộ");
    assert.equal(await app.driver.findElement(app.By.xpath("//aside//button[contains(., 'Trả hàng')]")).isEnabled(), false);
    await backToCounter(app);
  });

  test("undo after an edit, a new order and a wait leaves no ghost order stored", async () => {
    await app.driver.findElement(app.By.id("sales-note")).sendKeys("giao sau");
    await chord(app, [Key.CONTROL], "n");
    await waitFor(async () => (await count(app, ".sales-tab")) === 2, 3000, "two tabs");
    await waitFor(async () => (await storedDrafts(app)).length === 2, 3000, "both stored");
    await blur(app);
    await chord(app, [Key.CONTROL], "z");
    await waitForToast(app, "Đã hoàn tác thay đổi gần nhất của đơn.");
    assert.equal(await count(app, ".sales-tab"), 1);
    // Each key stroke was one change: the undo took back the last one and the new order, once the page has saved it.
    const undone = (drafts) => drafts.length === 1 && drafts[0].note === "giao sa";
    let drafts = [];
    await waitFor(async () => undone((drafts = await storedDrafts(app))), 5000, () => `the undo stored: ${JSON.stringify(drafts)}`);
    // Then no late save brings the ghost back within an autosave's time.
    await new Promise((r) => setTimeout(r, 1200));
    drafts = await storedDrafts(app);
    assert.ok(undone(drafts), JSON.stringify(drafts));
  });

  test("a double Enter on Hoàn tất giao dịch makes exactly one order", async () => {
    const before = query(dataHome, "SELECT COUNT(*) AS n FROM sales_orders")[0].n;
    const prints = printedFiles(dataHome).length;
    await scanWaterThenPress(app, Key.F8);
    await waitForText(app, "#sales-payment-review-title", "Thanh toán tiền mặt");
    await press(app, Key.F3);
    await press(app, Key.ENTER, Key.ENTER);
    await waitForToast(app, /^Đã hoàn tất/);
    await nextPrint(app, dataHome, prints);
    await new Promise((r) => setTimeout(r, 800));
    assert.equal(query(dataHome, "SELECT COUNT(*) AS n FROM sales_orders")[0].n, before + 1);
    assert.equal(printedFiles(dataHome).length, prints + 1, "one receipt");
  });

  test("a whole sale from the keyboard alone", async () => {
    await app.driver.executeScript(`window.__mouse = 0;
      // A click that a key makes (Enter in a form, Space on a button) has no pointer and detail 0.
      for (const type of ["mousedown", "mouseup", "pointerdown", "pointerup"])
        window.addEventListener(type, () => window.__mouse++, true);
      window.addEventListener("click", (e) => { if (e.detail > 0) window.__mouse++; }, true);`);
    const before = printedFiles(dataHome).length;
    await leaveField(app);
    await press(app, Key.F2);
    await scan(app, WATER);
    await waitFor(async () => (await cartLines(app)).length === 1, 3000, "the line");
    await leaveField(app);
    await press(app, Key.F4);
    assert.match(await app.driver.executeScript("return document.activeElement.id"), /^sale-quantity-/);
    await chord(app, [Key.CONTROL], "a");
    await press(app, "3");
    await waitFor(async () => (await cartLines(app))[0]?.[1] === "3", 3000, "quantity 3");
    await leaveField(app);
    await press(app, Key.F8);
    await waitForText(app, "#sales-payment-review-title", "Thanh toán tiền mặt");
    await press(app, Key.F4);
    await waitForText(app, ".payment-cash .sales-balance", "Tiền thừa2.000 đ");
    await press(app, Key.ENTER);
    await waitForToast(app, /^Đã hoàn tất DH-\d+ · 18\.000 đ\.$/);
    // The sale's own receipt first: Ctrl+P below must print one more.
    await nextPrint(app, dataHome, before);
    await leaveField(app);
    await press(app, Key.F3);
    await waitForText(app, ".sales-history-heading h2", "Lịch sử bán hàng");
    // The filter of an earlier visit stays: empty the keyword and search again.
    await press(app, Key.F2);
    await chord(app, [Key.CONTROL], "a");
    await press(app, Key.BACK_SPACE, Key.ENTER);
    await waitForText(app, ".sales-history-detail h3", lastOrder(dataHome).code);
    await chord(app, [Key.CONTROL], "p");
    const pdf = await nextPrint(app, dataHome, before + 1);
    assert.equal(pdfPages(pdf).pages, 1);
    assert.equal(await app.driver.executeScript("return window.__mouse"), 0);
    await press(app, Key.ESCAPE);
  });
  // Needs the settings commands.
  test("with paper 58 the printed block is 48 mm wide on an 80 mm page", async () => {
    await must(app, "settings_printer_update", { input: { printerName: "", paperSize: "58" } });
    await remountCounter(app);
    await blur(app);
    await press(app, Key.F3);
    const narrowFile = await reprint(twenty);
    renderPdf(narrowFile, "sales-receipt-58");
    const narrow = widestRuleMm(narrowFile);
    assert.ok(Math.abs(narrow - 42) < 1.5, `rule ${narrow} mm on paper 58`);
    assert.ok(Math.abs(pdfPages(narrowFile).widthMm - 80) < 0.5);
    await backToCounter(app);
  });

  test("transfer is refused without a bank and completes with one", async () => {
    await scanWaterThenPress(app, Key.F9);
    await waitForText(app, ".app-page-toasts .notice--error span", "Chưa cấu hình tài khoản nhận tiền trong Cài đặt.");
    assert.equal(await count(app, "#sales-payment-review"), 0);
    await must(app, "settings_qr_update", { input: {
      bankName: "Ngân hàng Thử", accountNumber: "0123456789", accountHolder: "CỬA HÀNG THỬ",
      qrImageMimeType: "", qrImageBytes: [], removeImage: false,
    } });
    await remountCounter(app);
    await waitFor(async () => (await cartLines(app)).length === 1, 5000, "the kept cart");
    await blur(app);
    await press(app, Key.F9);
    await waitForText(app, "#sales-payment-review-title", "Thanh toán chuyển khoản");
    assert.match(await text(app, ".payment-transfer"), /Ngân hàng Thử0123456789 · CỬA HÀNG THỬ/);
    await completeReview(app);
    await waitForToast(app, /^Đã hoàn tất/);
    assert.equal(lastOrder(dataHome).payment_method, "transfer");
  });
});

describe("open orders across a restart", () => {
  test("three tabs, one closed: the same tabs and carts after the program starts again", async () => {
    const dataHome = salesDataHome();
    let app = await startSales({ dataHome });
    try {
      await focusSearch(app);
      await scan(app, WATER);
      await chord(app, [Key.CONTROL], "n");
      await focusSearch(app);
      await scan(app, "8934567890123");
      await scan(app, "8934567890123");
      await chord(app, [Key.CONTROL], "n");
      await focusSearch(app);
      await scan(app, "8934673576418");
      await waitFor(async () => (await count(app, ".sales-tab")) === 3, 3000, "three tabs");
      await atBothSizes(app, "sales-counter", { check: controlsOutside });
      // Close the second tab through its button and the confirmation.
      await app.driver.findElement(app.By.css('[aria-label="Đóng Đơn 02"]')).click();
      await waitForText(app, "#sales-close-order-title", "Hủy Đơn 02?");
      await press(app, Key.ENTER);
      await waitForToast(app, "Đã hủy đơn đang chọn.");
      assert.deepEqual(await texts(app, ".sales-tab-label"), ["Đơn 01", "Đơn 02"]);
      // The closed order is removed first; the last one's new label is saved after it.
      let stored = [];
      await waitFor(async () => (stored = (await storedDrafts(app)).map((d) => d.label).sort()).join() === "Đơn 01,Đơn 02", 5000,
        () => `the two orders stored as Đơn 01 and Đơn 02 (stored: ${stored.join(", ")})`);
    } finally {
      await app.stop();
    }
    app = await startSales({ dataHome });
    try {
      assert.deepEqual(await texts(app, ".sales-tab-label"), ["Đơn 01", "Đơn 02"]);
      assert.deepEqual(await cartLines(app), [["Nước suối chai 500ml", "1"]]);
      await app.driver.findElements(app.By.css(".sales-tab-main")).then((tabs) => tabs[1].click());
      await waitFor(async () => (await cartLines(app))[0]?.[0] === "Sữa tươi có đường", 3000, "the second cart");
    } finally {
      await app.stop();
      removeFolder(dataHome);
    }
  });

  test("a full cart at both window sizes", async () => {
    const dataHome = salesDataHome();
    const app = await startSales({ dataHome });
    try {
      for (const code of ["8934567890123", "8934567890456", WATER, "8934673576418", "8935024121020", "8801117510003", "8936024901210", "8938500132110", "8936017861019"]) {
        await focusSearch(app);
        await scan(app, code, 2);
      }
      await app.driver.findElement(app.By.id("sales-customer-name")).sendKeys("Anh Minh");
      await waitFor(async () => (await cartLines(app)).length === 9, 5000, "nine lines");
      await atBothSizes(app, "sales-counter-full", { check: controlsOutside });
    } finally {
      await app.stop();
      removeFolder(dataHome);
    }
  });
});

describe("the counter's layout at both window sizes", () => {
  let app;
  let dataHome;
  before(async () => {
    dataHome = salesDataHome();
    app = await startSales({ dataHome });
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  /** What of the counter a cashier could not see or reach, at the current size. */
  const counterFaults = (app) => app.driver.executeScript(`
    const faults = [];
    const panel = document.querySelector(".checkout-panel");
    if (panel.scrollHeight > panel.clientHeight + 1) faults.push("the checkout panel scrolls");
    for (const box of panel.querySelectorAll("*"))
      if (box.scrollHeight > box.clientHeight + 1 && getComputedStyle(box).overflowY !== "visible") faults.push(box.className + " scrolls inside the panel");
    const search = document.getElementById("sales-product-search");
    const style = getComputedStyle(search);
    const context = document.createElement("canvas").getContext("2d");
    context.font = style.fontWeight + " " + style.fontSize + " " + style.fontFamily;
    const room = search.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (context.measureText(search.placeholder).width > room) faults.push("the search placeholder is cut");
    return faults;`);

  test("five open orders, each payment method and an error: every control in sight, nothing cut", { timeout: 180000 }, async () => {
    await must(app, "settings_qr_update", { input: {
      bankName: "Ngân hàng Thương mại Cổ phần Thử", accountNumber: "0123456789012", accountHolder: "CỬA HÀNG TẠP HÓA THỬ NGHIỆM",
      qrImageMimeType: "", qrImageBytes: [], removeImage: false,
    } });
    await remountCounter(app);
    for (let i = 0; i < 5; i++) {
      if (i > 0) await chord(app, [Key.CONTROL], "n");
      await focusSearch(app);
      await scan(app, WATER);
      await waitFor(async () => (await count(app, ".sales-cart-table tbody tr")) === 1, 3000, "a line");
    }
    await focusSearch(app);
    await scan(app, "8934567890123");
    await waitFor(async () => (await count(app, ".sales-tab")) === 5 && (await count(app, ".sales-cart-table tbody tr")) === 2, 3000, "five tabs");
    const faults = [];
    for (const [width, height] of SIZES) {
      await resizeView(app, width, height);
      const at = `${width}x${height}`;
      for (const [method, key] of [["transfer", Key.F9], ["debt", Key.F10], ["cash", Key.F8]]) {
        await blur(app);
        await press(app, key);
        await waitFor(async () => (await count(app, "#sales-payment-review")) === 1, 3000, `the ${method} review`);
        await press(app, Key.ESCAPE);
        await waitFor(async () => (await count(app, "#sales-payment-review")) === 0, 3000, "the review to close");
        await app.screenshot(`sales-layout-${method}-${at}`);
        for (const fault of await counterFaults(app)) faults.push(`${method} at ${at}: ${fault}`);
        for (const fault of await cutOff(app, ".sales-toolbar button, .sales-tab, .checkout-panel button, .checkout-panel input, .checkout-panel textarea, .checkout-transfer, .checkout-totals, .sales-balance"))
          faults.push(`${method} at ${at}: ${fault}`);
      }
      for (const head of await wrapped(app, ".sales-cart-table th")) faults.push(`at ${at}: the heading ${head} wraps`);
      // A message floats where it hides no button of the checkout panel.
      await focusSearch(app);
      await scan(app, "không-có-mã-này");
      await waitForText(app, ".app-page-toasts .notice--error span", "Không tìm thấy hàng hóa. Bạn có thể thêm nhanh để bán ngay.");
      await app.screenshot(`sales-layout-error-${at}`);
      const covered = await app.driver.executeScript(`
        const banner = document.querySelector(".app-page-toasts .notice--error").getBoundingClientRect();
        return [...document.querySelectorAll(".checkout-panel button, .checkout-panel input")].filter((el) => {
          const r = el.getBoundingClientRect();
          return r.left < banner.right && banner.left < r.right && r.top < banner.bottom && banner.top < r.bottom;
        }).map((el) => el.textContent.trim() || el.id);`);
      for (const name of covered) faults.push(`at ${at}: the error covers ${name}`);
      await app.driver.findElement(app.By.css(".app-page-toasts .notice--error button")).click();
    }
    await resizeView(app, 1366, 820);
    assert.deepEqual(faults, []);
  });

  test("the history with a partial return: one line per order, the detail's buttons in sight", { timeout: 120000 }, async () => {
    const [water] = query(dataHome, `SELECT id, sale_price FROM products WHERE barcode = '${WATER}'`);
    for (const [method, customer] of [["cash", "Nguyễn Thị Hoa"], ["transfer", ""], ["debt", "Cô Ba bán tạp hóa đầu hẻm"]]) {
      const sold = await must(app, "sale_checkout", { input: {
        draftId: null, customerName: customer, customerPhone: "0901234567", note: "Giao buổi chiều", paymentMethod: method,
        cashReceived: method === "cash" ? 1_000_000 : 0, items: [{ productId: water.id, quantity: 3, unitPrice: 123_000 }],
      } });
      if (method === "cash") {
        await must(app, "sale_return", { input: { saleOrderId: sold.id, note: "Khách đổi ý", items: [{ saleOrderItemId: sold.items[0].id, quantity: 1 }] } });
      }
    }
    await blur(app);
    await press(app, Key.F3);
    await waitFor(async () => (await count(app, ".sales-history-table tbody tr")) >= 3, 5000, "the orders");
    await app.driver.findElement(app.By.xpath("//tr[contains(., 'Nguyễn Thị Hoa')]/td[1]")).click();
    await waitForText(app, ".sales-history-detail .sales-status", "Đã trả một phần");
    const faults = [];
    for (const [width, height] of SIZES) {
      await resizeView(app, width, height);
      const at = `${width}x${height}`;
      await app.screenshot(`sales-layout-history-${at}`);
      // Only a customer name too long for its column may wrap; the partly returned order's is short.
      const cells = ".sales-history-table th, .sales-history-table td:not(:nth-child(2)):not(:nth-child(3)), .sales-history-table td strong, .sales-history-table td small, .sales-history-table tr.is-selected td:nth-child(3)";
      for (const cell of await wrapped(app, cells)) faults.push(`at ${at}: ${cell} wraps`);
      for (const fault of await cutOff(app, ".sales-detail-actions button, .sales-history-filter button, .sales-history-heading button")) faults.push(`at ${at}: ${fault}`);
    }
    await resizeView(app, 1366, 820);
    await press(app, Key.ESCAPE);
    assert.deepEqual(faults, []);
  });
});

describe("the cart's messages against the real database", () => {
  let app;
  let dataHome;
  before(async () => {
    dataHome = salesDataHome([shelfProduct("Kẹo gừng", { barcode: "8930000000017", price: 15000 })]);
    app = await startSales({ dataHome });
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });
  const storedItems = async () => (await storedDrafts(app))[0]?.items ?? [];
  /** The page's own error text, apart from the notice of a refused save. */
  const PAGE_ERROR = ".app-page-toasts .notice--error:not(.notice--save) span";

  test("a price left empty keeps its message until it is valid, then the order is stored; a corrected phone's refusal goes", { timeout: 60000 }, async () => {
    await focusSearch(app);
    await scan(app, WATER);
    await waitFor(async () => (await storedItems()).length === 1, 3000, "the line stored");
    const id = query(dataHome, `SELECT id FROM products WHERE barcode = '${WATER}'`)[0].id;
    const price = await app.driver.findElement(app.By.id(`sale-price-${id}`));
    await price.sendKeys(Key.chord(Key.CONTROL, "a"));
    await price.sendKeys(Key.BACK_SPACE);
    await blur(app);
    await waitForText(app, PAGE_ERROR, "Vui lòng nhập giá bán hợp lệ cho Nước suối chai 500ml.");
    // The autosave, which the database refuses, says so and names the line; the page's message stays.
    await waitForText(app, ".notice--save", /: Dòng “Nước suối chai 500ml” chưa có giá bán\.$/);
    assert.equal(await text(app, PAGE_ERROR), "Vui lòng nhập giá bán hợp lệ cho Nước suối chai 500ml.");
    await price.sendKeys("7000");
    await waitFor(async () => (await storedItems())[0]?.unitPrice === 7000, 3000, "the new price stored");
    assert.equal(await count(app, ".app-page-toasts .notice--error"), 0);
    await blur(app);
    await waitForText(app, "#sales-price-confirm-title", "Xác nhận đổi giá bán?");
    await app.driver.findElement(app.By.xpath("//button[normalize-space() = 'Dùng giá mới']")).click();
    await waitForToast(app, "Đã áp dụng giá bán riêng cho dòng hàng.");

    const phone = await app.driver.findElement(app.By.id("sales-customer-phone"));
    await phone.sendKeys("09a");
    await waitForText(app, ".notice--save", /: Số điện thoại chứa ký tự không hợp lệ\.$/, 3000);
    await phone.sendKeys(Key.BACK_SPACE, "1");
    await waitFor(async () => (await storedDrafts(app))[0]?.customerPhone === "091", 3000, "the phone stored");
    await waitFor(async () => (await count(app, ".app-page-toasts .notice--error")) === 0, 3000, "the refusal to go");
  });

  test("a product stopped meanwhile: the cart counts its line and Xóa tất cả removes it", { timeout: 60000 }, async () => {
    await focusSearch(app);
    await scan(app, "8930000000017");
    await waitFor(async () => (await storedItems()).length === 2, 3000, "two lines stored");
    const [candy] = query(dataHome, "SELECT id, name FROM products WHERE barcode = '8930000000017'");
    // Stopped on the Products page, as the shopkeeper does: the counter's kept catalogue hears of it.
    await chord(app, [Key.CONTROL], "2");
    await waitForText(app, ".page-heading h1", "Hàng hóa");
    const keyword = await app.driver.findElement(app.By.id("product-keyword"));
    await keyword.sendKeys(candy.name);
    // Counted in the page once the cards follow the keyword: the driver's element list can meet a card replaced meanwhile.
    await waitFor(async () => (await count(app, '.products-list[aria-busy="false"]')) === 1 && (await count(app, ".product-card")) === 1, 5000, "the one card");
    await app.driver.findElement(app.By.css(".product-card__tick input")).click();
    await app.driver.findElement(app.By.css(".products-bulk-bar .products-danger")).click();
    await waitForText(app, ".product-dialog h2", "Ngừng bán sản phẩm này?");
    await app.driver.findElement(app.By.xpath("//button[text()='Xác nhận ngừng bán']")).click();
    await waitForToast(app, "Đã ngừng bán 1 sản phẩm.");
    assert.equal(query(dataHome, `SELECT status FROM products WHERE id = ${candy.id}`)[0].status, "inactive");
    await chord(app, [Key.CONTROL], "1");
    await waitForText(app, ".sales-cart-unlisted", "1 mặt hàng đã ngừng bán, bấm Xóa tất cả để bỏ");
    assert.deepEqual((await cartLines(app)).map(([name]) => name), ["Nước suối chai 500ml"]);
    await app.driver.findElement(app.By.xpath("//button[normalize-space() = 'Xóa tất cả']")).click();
    await waitFor(async () => (await storedItems()).length === 0, 3000, "no line stored");
    assert.equal(await count(app, ".sales-cart-unlisted"), 0);
    assert.equal(await count(app, ".sales-tab-count"), 0);
  });
});
