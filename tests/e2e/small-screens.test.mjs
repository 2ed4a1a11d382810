// Long orders and small windows, measured in the real window at 1366×820 and
// 1024×768 with real X keys: the selected cart line kept in sight and named
// by the removal question, nothing of the counter cut or covered by a long
// order or amounts near the largest an order holds, the Purchases totals in
// their column, the top bar's status text in its box, and toasts and the
// counter's error over no control. One chained scenario on one program: the drafts seeded below are
// Đơn 01 (100 lines, four quick amounts), Đơn 02 (a total near 10^15) and
// Đơn 03 (100 lines near 10^12 each); the toasts' test, last, closes Đơn 02.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { resizeView } from "./harness.mjs";
import { closeDialogs, xburst, xkey } from "./xkeys.mjs";
import {
  SEEN, SIZES, blur, chord, controlsUnderErrors, controlsUnderToasts, count, focusSearch, freshDataHome, productInput, removeFolder, scan, startSales, text, velmCmd, waitFor,
} from "./support.mjs";

const CTRL = Key.CONTROL;
const code = (n) => `89300070${String(n).padStart(5, "0")}`;
const LONG = "11111111-1111-4111-8111-111111111111";
const LARGE = "22222222-2222-4222-8222-222222222222";
const LONG_LARGE = "33333333-3333-4333-8333-333333333333";
const NOT_FOUND = "Không tìm thấy hàng hóa. Bạn có thể thêm nhanh để bán ngay.";
const draft = (id, label, items) => ({
  input: { id, label, customerName: "", customerPhone: "", note: "", paymentMethod: "cash", cashReceived: 0, items },
});

/** The selected cart line: its index, and whether the whole row shows below the table's header, in the window. */
const selectedRow = (app) => app.driver.executeScript(`
  const scroller = document.querySelector(".sales-cart-scroll");
  const rows = [...scroller.querySelectorAll("tbody tr")];
  const row = scroller.querySelector("tr.is-selected");
  const s = scroller.getBoundingClientRect(), r = row.getBoundingClientRect();
  const head = scroller.querySelector("thead");
  const covered = getComputedStyle(head).display === "none" ? 0 : head.getBoundingClientRect().height;
  const top = s.top + scroller.clientTop + covered, bottom = s.top + scroller.clientTop + scroller.clientHeight;
  return { index: rows.indexOf(row), inView: r.top >= top - 1 && r.bottom <= bottom + 1 && r.top >= 0 && r.bottom <= innerHeight,
    row: [Math.round(r.top), Math.round(r.bottom)], box: [Math.round(top), Math.round(bottom)] };`);

/** Controls of the checkout panel not wholly seen, and cart amounts that run under their removal button. */
const counterFaults = (app) => app.driver.executeScript(`${SEEN}
  const out = [];
  const panel = document.querySelector(".checkout-panel");
  for (const c of panel.querySelectorAll("button, input, textarea, .checkout-totals dd, .sales-balance strong")) {
    const whole = box(c), shown = seen(c);
    if (!shown || shown.some((v, i) => Math.abs(v - whole[i]) > 1)) out.push("cut: " + name(c));
  }
  for (const row of document.querySelectorAll(".sales-cart-scroll tbody tr")) {
    if (!seen(row)) continue;
    const remove = box(row.querySelector(".sales-icon-button"));
    if (textBoxes(row.querySelector(".sales-cart-amount")).some((t) => meets(t, remove))) out.push("amount under its removal: " + row.querySelector("strong").textContent);
    const price = row.querySelector("input[id^=sale-price-]");
    if (price.scrollWidth > price.clientWidth) out.push("price cut: " + price.value);
  }
  return out;`);

describe("long orders and small screens", () => {
  let app;
  let dataHome;
  let width = 1366;
  const sizeTo = async (w, h) => {
    if (w !== width) await resizeView(app, w, h);
    width = w;
  };
  const showOrder = async (label) => {
    await app.driver.executeScript(
      "[...document.querySelectorAll('.sales-tab')].find((t) => t.textContent.includes(arguments[0])).querySelector('button').click()", label);
    await waitFor(async () => (await text(app, ".checkout-heading h2 span")) === label, 5000, label);
  };

  before(async () => {
    let answers;
    ({ dataHome, answers } = freshDataHome("velm-small-screens-", [
      ...Array.from({ length: 100 }, (_, i) => ["product_create", productInput(`Nước giặt túi ${i + 1}`, { barcode: code(i + 1), price: 24123, stock: 500 })]),
      ["product_create", productInput("Máy phát điện công nghiệp", { barcode: code(900), price: 1_000_000_000_000, cost: 999_999_999_999, stock: 1000 })],
    ]));
    const ids = answers.map((a) => a.id);
    velmCmd(dataHome, [
      ["sale_draft_save", draft(LONG, "Đơn 01", ids.slice(0, 100).map((productId) => ({ productId, quantity: 1, unitPrice: 24123 })))],
      ["sale_draft_save", draft(LARGE, "Đơn 02", [
        { productId: ids[100], quantity: 999, unitPrice: 1_000_000_000_000 },
        { productId: ids[0], quantity: 1, unitPrice: 999_999_999_999 },
      ])],
      // A hundred lines whose amounts break, with four quick amounts of two lines.
      ["sale_draft_save", draft(LONG_LARGE, "Đơn 03", ids.slice(0, 100).map((productId) => ({ productId, quantity: 1, unitPrice: 999_999_999_123 })))],
    ]);
    app = await startSales({ dataHome });
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("the selected cart line is brought into view by Home, End, the arrows and Tab, and the removal names it", async () => {
    await showOrder("Đơn 01");
    for (const [w, h] of SIZES) {
      await sizeTo(w, h);
      const at = `${w}x${h}`;
      await focusSearch(app);
      xkey(app, "Tab");
      xkey(app, "End");
      await waitFor(async () => (await selectedRow(app)).index === 99, 3000, "the last line selected");
      assert.deepEqual(await selectedRow(app).then((r) => [r.index, r.inView]), [99, true], `${at}: End ${JSON.stringify(await selectedRow(app))}`);
      xkey(app, "Home");
      await waitFor(async () => (await selectedRow(app)).index === 0, 3000, "the first line selected");
      assert.equal((await selectedRow(app)).inView, true, `${at}: Home`);
      xkey(app, ...Array(14).fill("Down"));
      await waitFor(async () => (await selectedRow(app)).index === 14, 3000, "the fifteenth line selected");
      assert.equal((await selectedRow(app)).inView, true, `${at}: ↓ fourteen times ${JSON.stringify(await selectedRow(app))}`);
      xkey(app, "Delete");
      await waitFor(async () => (await count(app, "#sales-remove-line")) === 1, 3000, "the removal question");
      const question = await text(app, "#sales-remove-line .sales-confirm-text");
      assert.match(question, /Nước giặt túi 15 · 1 Gói/, `${at}: ${question}`);
      await app.screenshot(`small-screens-remove-line-${at}`);
      xkey(app, "Escape");
      await waitFor(async () => (await count(app, "#sales-remove-line")) === 0, 3000, "the question closed");
      // From the end of the cart, Tab from the search into the first line's quantity.
      await focusSearch(app);
      xkey(app, "Tab", "End");
      await waitFor(async () => (await selectedRow(app)).index === 99, 3000, "the last line selected again");
      await focusSearch(app);
      xkey(app, "Tab", "Tab", "Tab");
      await waitFor(async () => app.driver.executeScript("return document.activeElement?.id?.startsWith('sale-quantity-')"), 3000, "a line's quantity");
      const tabbed = await selectedRow(app);
      assert.deepEqual([tabbed.index, tabbed.inView], [0, true], `${at}: Tab into the cart ${JSON.stringify(tabbed)}`);
      await app.screenshot(`small-screens-cart-${at}`);
    }
    await blur(app);
    await sizeTo(1366, 820);
  });

  test("a long order and a total near 10^15 leave every control of the counter whole", async () => {
    for (const [label, name] of [["Đơn 01", "long"], ["Đơn 02", "large"], ["Đơn 03", "long-large"]]) {
      await showOrder(label);
      await blur(app);
      for (const [w, h] of SIZES) {
        await sizeTo(w, h);
        await app.screenshot(`small-screens-counter-${name}-${w}x${h}`);
        assert.deepEqual(await counterFaults(app), [], `${label} at ${w}x${h}`);
      }
      await sizeTo(1366, 820);
    }
  });

  test("Purchases: a line total near 10^15 stays clear of its removal button", async () => {
    await chord(app, [CTRL], "3");
    await waitFor(async () => (await count(app, "#purchase-product-search")) === 1, 10000, "the Purchases page");
    await app.driver.executeScript("document.getElementById('purchase-product-search').focus()");
    await scan(app, code(900));
    await waitFor(async () => (await count(app, ".purchase-table tbody tr")) === 1, 8000, "the line");
    for (const [selector, value] of [["input[id^=purchase-quantity-]", "999"], ["input[id^=purchase-cost-]", "999999999999"]]) {
      await app.driver.executeScript("document.querySelector(arguments[0]).focus()", selector);
      await app.driver.actions().keyDown(CTRL).sendKeys("a").keyUp(CTRL).sendKeys(value).perform();
    }
    await blur(app);
    for (const [w, h] of SIZES) {
      await sizeTo(w, h);
      const m = await app.driver.executeScript(`${SEEN}
        const row = document.querySelector(".purchase-table tbody tr");
        const remove = box(row.querySelector(".purchase-remove"));
        const cell = row.querySelector(".purchase-line-total");
        return { total: cell.textContent, under: textBoxes(cell).some((t) => meets(t, remove)), outside: textBoxes(cell).some((t) => t[2] > box(cell)[2] + 1) };`);
      assert.equal(m.total, "998.999.999.999.001 đ");
      assert.deepEqual([m.under, m.outside], [false, false], `${w}x${h}: the total runs under the removal button`);
      await app.screenshot(`small-screens-purchases-${w}x${h}`);
    }
    await sizeTo(1366, 820);
  });

  test("the top bar's status text fits its box on Báo cáo, Hôm nay, Bàn làm việc and Cài đặt", async () => {
    for (const [key, page] of [["6", "reports"], ["5", "today"], ["7", "workspace"], [",", "settings"]]) {
      await blur(app);
      await chord(app, [CTRL], key);
      await waitFor(async () => (await text(app, ".global-search[role=status] .global-search-text")) !== null, 10000, page);
      for (const [w, h] of SIZES) {
        await sizeTo(w, h);
        const m = await app.driver.executeScript(`${SEEN}
          const b = document.querySelector(".global-search[role=status]");
          const lines = textBoxes(b.querySelector(".global-search-text"));
          const outer = box(b);
          const top = Math.min(...lines.map((l) => l[1])), bottom = Math.max(...lines.map((l) => l[3]));
          return { lines: new Set(lines.map((l) => Math.round(l[3]))).size, inset: Math.floor(Math.min(top - outer[1], outer[3] - bottom)),
            heading: new Set(textBoxes(document.querySelector(".page-heading p")).map((l) => Math.round(l[3]))).size, topbar: Math.round(document.querySelector(".topbar").getBoundingClientRect().height) };`);
        const at = `${page} at ${w}x${h}: ${JSON.stringify(m)}`;
        // A text of two lines has a box of two lines: as much room above and below as one line has in the search field.
        assert.ok(m.inset >= 8, `${at}: the text fills its box to the border`);
        if (page !== "settings") assert.equal(m.lines, 1, `${at}: room for one line, drawn on two`);
        assert.deepEqual([m.heading, m.topbar], [1, 82], `${at}: the heading or the bar changed`);
        await app.screenshot(`small-screens-topbar-${page}-${w}x${h}`);
      }
      await sizeTo(1366, 820);
    }
  });

  test("toasts and the counter's error cover no control: the counter's at both sizes and the Settings page's", async () => {
    await blur(app);
    await chord(app, [CTRL], "1");
    await waitFor(async () => (await count(app, ".sales-tab")) === 3, 10000, "the counter");
    await showOrder("Đơn 02");
    await blur(app);
    await sizeTo(1024, 768);
    // Closing Đơn 02 leaves Đơn 01 and its long cart under the toast.
    xkey(app, "ctrl+w");
    await waitFor(async () => (await count(app, "#sales-close-order")) === 1, 3000, "the close question");
    xkey(app, "Return");
    await waitFor(async () => (await text(app, ".notice--toast span")) === "Đã hủy đơn đang chọn.", 5000, "the close toast");
    assert.deepEqual(await controlsUnderToasts(app), [], "1024x768: Đã hủy đơn đang chọn.");
    await app.screenshot("small-screens-toast-close-1024x768");
    await sizeTo(1366, 820);
    await blur(app);
    xkey(app, "F6");
    await waitFor(async () => (await text(app, ".notice--toast span")) === "Đã tạm giữ Đơn 01.", 5000, "the hold toast");
    assert.deepEqual(await controlsUnderToasts(app), [], "1366x820: Đã tạm giữ Đơn 01.");
    await app.screenshot("small-screens-toast-hold-1366x820");
    await showOrder("Đơn 01");
    await blur(app);
    await sizeTo(1024, 768);
    xkey(app, "F6");
    await waitFor(async () => (await text(app, ".notice--toast span")) === "Đã tạm giữ Đơn 01.", 5000, "the hold toast");
    assert.deepEqual(await controlsUnderToasts(app), [], "1024x768: Đã tạm giữ Đơn 01.");

    // The counter's error stays until closed: over the long cart it would hide its lines' controls.
    await showOrder("Đơn 01");
    const covered = [];
    for (const [w, h] of [[1024, 768], [1366, 820]]) {
      await sizeTo(w, h);
      await focusSearch(app);
      xburst(app, "8930009999999");
      await waitFor(async () => (await text(app, ".notice--error span")) === NOT_FOUND, 5000, "the refusal");
      for (const control of await controlsUnderErrors(app)) covered.push(`${w}x${h}: ${control}`);
      await app.screenshot(`small-screens-error-${w}x${h}`);
      await app.driver.findElement(app.By.css(".notice--error button")).click();
      await waitFor(async () => (await count(app, ".notice--error")) === 0, 3000, "the refusal closed");
    }
    assert.deepEqual(covered, [], NOT_FOUND);

    await blur(app);
    await chord(app, [CTRL], ",");
    await waitFor(async () => (await count(app, ".settings-nav")) > 0, 10000, "the Settings page");
    for (const [w, h] of [[1024, 768], [1366, 820]]) {
      await sizeTo(w, h);
      await app.driver.executeScript("document.querySelector('main').scrollTop = document.querySelector('main').scrollHeight");
      await app.driver.executeScript("document.querySelector('.settings-content button[type=submit]').click()");
      await waitFor(async () => (await text(app, ".toast-banner span")) === "Đã lưu thông tin cửa hàng.", 5000, "the save toast");
      assert.deepEqual(await controlsUnderToasts(app), [], `${w}x${h}: Đã lưu thông tin cửa hàng.`);
      await app.screenshot(`small-screens-toast-settings-${w}x${h}`);
      await app.driver.executeScript("document.querySelector('.toast-banner .dialog-close').click()");
      await waitFor(async () => (await count(app, ".toast-banner")) === 0, 3000, "the toast closed");
    }
    await closeDialogs(app);
  });
});
