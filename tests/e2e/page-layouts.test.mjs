// Layouts measured in the real window at both sizes: the Purchases lines in
// their column, the Today expense dialog's money field, and where the
// Settings page's toasts and the shell's toasts fall. The tests are
// independent of each other; the first one starts on the Purchases page the
// program was started on.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { resizeView, waitForToast } from "./harness.mjs";
import { SIZES, blur, chord, count, freshDataHome, productInput, removeFolder, scan, startOnPage, waitFor } from "./support.mjs";

const CTRL = Key.CONTROL;
const code = (n) => `893000300${String(n).padStart(4, "0")}`;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** Boxes of the elements as [left, top, right, bottom], null for one not shown. */
const boxes = (app, selectors) => app.driver.executeScript(`
  return arguments[0].map((s) => {
    const e = typeof s === "string" ? document.querySelector(s) : null;
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return r.width === 0 ? null : [r.left, r.top, r.right, r.bottom];
  });`, selectors);
const overlap = (a, b) => a && b && a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];

async function typeInto(app, selector, value) {
  await app.driver.executeScript("document.querySelector(arguments[0]).focus()", selector);
  await app.driver.actions().keyDown(CTRL).sendKeys("a").keyUp(CTRL).sendKeys(value).perform();
}

describe("page layouts", () => {
  let app;
  let dataHome;
  before(async () => {
    ({ dataHome } = freshDataHome("velm-layouts-", Array.from({ length: 3 }, (_, i) =>
      ["product_create", productInput(`Nước giặt đậm đặc túi lớn ${i + 1}`, { barcode: code(i + 1), cost: 44500, stock: 1200 })])));
    app = await startOnPage(dataHome, "3", "purchase-product-search");
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("Purchases: the lines keep to their column; totals, codes and large values are whole", async () => {
    await app.driver.executeScript("document.getElementById('purchase-product-search').focus()");
    for (let n = 1; n <= 3; n++) await scan(app, code(n));
    await waitFor(async () => (await count(app, ".purchase-table tbody tr")) === 3, 8000, "three lines");
    const first = ".purchase-table tbody tr:first-child";
    await typeInto(app, `${first} input[id^=purchase-quantity-]`, "1000");
    await typeInto(app, `${first} input[id^=purchase-cost-]`, "3200000");
    await blur(app);
    for (const [width, height] of SIZES) {
      await resizeView(app, width, height);
      const m = await app.driver.executeScript(`
        const wrap = document.querySelector(".purchase-table-wrap");
        const table = wrap.querySelector("table");
        const box = wrap.getBoundingClientRect();
        const rows = [...table.querySelectorAll("tbody tr")];
        // One line when every piece of its text sits at the same height.
        const oneLine = (e) => {
          const range = document.createRange();
          range.selectNodeContents(e);
          return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.bottom))).size === 1;
        };
        const whole = (input) => input.scrollWidth <= input.clientWidth;
        return {
          table: table.scrollWidth, wrap: wrap.clientWidth,
          removeInside: rows.every((r) => { const b = r.querySelector(".purchase-remove").getBoundingClientRect(); return b.left >= box.left && b.right <= box.right; }),
          totals: rows.map((r) => oneLine(r.querySelector(".purchase-line-total"))),
          codes: rows.map((r) => oneLine(r.querySelector(".purchase-line-product small"))),
          inputs: [...table.querySelectorAll("tbody tr:first-child input")].map((i) => [i.value, whole(i)]),
        };`);
      const at = `${width}x${height}`;
      assert.ok(m.table <= m.wrap, `${at}: table ${m.table}px in ${m.wrap}px`);
      assert.equal(m.removeInside, true, `${at}: "Xóa" out of the column`);
      assert.deepEqual(m.totals, [true, true, true], `${at}: a total breaks`);
      assert.deepEqual(m.codes, [true, true, true], `${at}: a code breaks`);
      assert.deepEqual(m.inputs, [["1.000", true], ["3.200.000", true]], `${at}: a field cuts its value`);
      await app.screenshot(`layout-purchases-${width}x${height}`);
    }
    await resizeView(app, 1366, 820);
  });

  test("Today: the expense dialog draws its money field as one box", async () => {
    await chord(app, [CTRL], "5");
    await waitFor(async () => (await count(app, ".today-backup")) > 0, 10000, "the Today page");
    await app.driver.actions().sendKeys(Key.F3).perform();
    await waitFor(async () => (await count(app, "[data-testid=expense-dialog]")) === 1, 5000, "the expense dialog");
    await app.driver.actions().sendKeys("250000").perform();
    for (const [width, height] of SIZES) {
      await resizeView(app, width, height);
      const inner = await app.driver.executeScript(`
        const input = document.querySelector("[data-testid=expense-dialog] .numeric-input__control input");
        const s = getComputedStyle(input);
        return { focused: document.activeElement === input, border: s.borderLeftWidth, shadow: s.boxShadow };`);
      assert.deepEqual(inner, { focused: true, border: "0px", shadow: "none" }, `${width}x${height}`);
      await app.screenshot(`layout-expense-dialog-${width}x${height}`);
    }
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await resizeView(app, 1366, 820);
  });

  test("Settings: the page's toast beside the shell's in the sidebar, clear of it, the offline mark, Sao lưu ngay and the save buttons", async () => {
    await chord(app, [CTRL], ",");
    await waitFor(async () => (await count(app, ".settings-nav")) > 0, 10000, "the Settings page");
    await app.driver.findElement(app.By.css(".settings-nav [data-group=backup]")).click();
    await waitFor(async () => (await count(app, "[data-testid=backup-settings-group]")) === 1, 5000, "the backup group");
    await app.driver.executeScript(
      "[...document.querySelectorAll('.settings-content button')].find((b) => b.textContent.includes('Sao lưu ngay')).click()");
    await waitForToast(app, /^Sao lưu thành công lúc/, 15000);
    // The shell's own toast as well, which stays until closed.
    await chord(app, [CTRL, Key.SHIFT], "b");
    await waitForToast(app, /^Sao lưu thành công lúc/, 15000);
    const backupButton = "[data-testid=backup-settings-group] button";
    for (const [width, height] of SIZES) {
      await resizeView(app, width, height);
      await app.driver.executeScript("document.querySelector('main').scrollTop = 0");
      await pause(200);
      const [toast, global, mark, button, sidebar] = await boxes(app, [".toast-banner", ".app-global-toast", ".settings-offline-mark", backupButton, ".sidebar"]);
      const at = `${width}x${height}`;
      assert.ok(toast && global, `${at}: both toasts shown`);
      assert.ok(toast[2] <= sidebar[2], `${at}: the page's toast is not in the sidebar (${toast})`);
      for (const [what, box] of [["the offline mark", mark], ["Sao lưu ngay", button], ["the shell's toast", global]]) {
        assert.ok(!overlap(toast, box), `${at}: the page's toast covers ${what}`);
      }
      await app.screenshot(`layout-settings-toasts-${width}x${height}`);
    }
    // Each form group scrolled to its end: its save button stays clear of the shell's toast.
    for (const group of ["store", "printer", "qr"]) {
      await app.driver.findElement(app.By.css(`.settings-nav [data-group=${group}]`)).click();
      await waitFor(async () => (await count(app, `.settings-content[data-group=${group}]`)) === 1, 3000, group);
      for (const [width, height] of SIZES) {
        await resizeView(app, width, height);
        await app.driver.executeScript("const m = document.querySelector('main'); m.scrollTop = m.scrollHeight;");
        await pause(200);
        const [save, global] = await boxes(app, [".settings-content button[type=submit]", ".app-global-toast"]);
        assert.ok(save && global, `${group} at ${width}x${height}: the save button and the toast`);
        assert.ok(!overlap(save, global), `${group} at ${width}x${height}: the shell's toast covers the save button`);
      }
    }
    await resizeView(app, 1366, 820);
  });
});
