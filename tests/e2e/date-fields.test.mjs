// The date fields in the real window, with real X keys and the X mouse: the
// engine's own date field opened an English calendar on a click that held
// the keyboard (F1 did nothing, the first Esc was swallowed) and took typed
// digits into the day alone. Every date field is now one of our own: digits
// run through day, month and year, the keys stay the page's, and only our
// Vietnamese calendar opens, from its button. What is on the screen is read
// from X screen captures: the engine's calendar is not in the page.
// The tests share one program and go from page to page; each opens its own.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { Key } from "selenium-webdriver";
import { artifactsDir, resizeView } from "./harness.mjs";
import {
  SIZES, activeId, chord, count, freshDataHome, productInput, removeFolder, startOnPage, text, velmCmd, waitFor, waitForFocus, waitForText,
} from "./support.mjs";
import { xWindowOf, xkey, xtype } from "./xkeys.mjs";

const CTRL = Key.CONTROL;
const HELP = ".shortcut-help-dialog";
const CALENDAR = ".date-input__calendar";

const local = (daysAgo) => {
  const d = new Date();
  d.setDate(d.getDate() - daysAgo);
  const p = (n) => String(n).padStart(2, "0");
  return { iso: `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`, digits: `${p(d.getDate())}${p(d.getMonth() + 1)}${d.getFullYear()}`, shown: `${p(d.getDate())}/${p(d.getMonth() + 1)}/${d.getFullYear()}` };
};

const fieldText = (app, id) => app.driver.executeScript("return document.getElementById(arguments[0]).value", id);

/** Where an element lies in the window, in the window's pixels. */
const boxOf = (app, selector) => app.driver.executeScript(`
  const r = document.querySelector(arguments[0]).getBoundingClientRect();
  return { left: Math.round(r.left), top: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) };`, selector);

/** A click of the X mouse at a point of the program's window. */
function xclick(app, x, y) {
  const w = (app.__x ??= xWindowOf(app));
  execFileSync("xdotool", ["mousemove", "--window", w.window, String(x), String(y), "click", "1"], { env: w.env, timeout: 10000 });
}

/** The X screen (what the user sees, the engine's own pop-ups included), cut to the window; answers the file. */
function xCapture(app, name) {
  const w = (app.__x ??= xWindowOf(app));
  fs.mkdirSync(artifactsDir, { recursive: true });
  const file = path.join(artifactsDir, `${name}.png`);
  execFileSync("import", ["-window", "root", "-crop", `${app.__size[0]}x${app.__size[1]}+0+0`, "+repage", file], { env: w.env, timeout: 20000 });
  return file;
}

/** How many pixels of `box` differ between two captures. */
function changedPixels(a, b, { left, top, width, height }) {
  const crop = `${width}x${height}+${left}+${top}`;
  // compare writes the count on stderr, and exits 1 when the pictures differ.
  const run = spawnSync("compare", ["-metric", "AE", "-fuzz", "8%", `${a}[${crop}]`, `${b}[${crop}]`, "null:"], { encoding: "utf8" });
  const pixels = Number(run.stderr.trim().split(/\s/)[0]);
  assert.ok(run.status !== 2 && Number.isFinite(pixels), `compare: ${run.stderr}`);
  return pixels;
}

/**
 * At each window size: the calendar of the field `id` opened with the mouse,
 * inside the window, in an X screen capture; then closed with Esc, the field
 * keeping the focus. Ends at the first size.
 */
async function calendarAtBothSizes(app, id, name) {
  for (const [width, height] of SIZES) {
    await resizeView(app, width, height);
    app.__size = [width, height];
    await app.driver.executeScript("document.getElementById(arguments[0]).scrollIntoView({ block: 'center' })", id);
    const button = await boxOf(app, `#${id} + .date-input__open`);
    xclick(app, button.left + button.width / 2, button.top + button.height / 2);
    await waitFor(async () => (await count(app, CALENDAR)) === 1, 3000, `the calendar of #${id}`);
    xCapture(app, `${name}-${width}x${height}`);
    const shown = await boxOf(app, CALENDAR);
    assert.ok(shown.left >= 0 && shown.left + shown.width <= width && shown.top + shown.height <= height, `${name} at ${width}x${height}: ${JSON.stringify(shown)}`);
    assert.match(await text(app, `${CALENDAR} .date-input__month strong`), /^Tháng \d{1,2} năm \d{4}$/);
    assert.equal(await activeId(app), id);
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, CALENDAR)) === 0, 3000, "the calendar to close");
    assert.equal(await activeId(app), id);
  }
  await resizeView(app, ...SIZES[0]);
  app.__size = SIZES[0];
}

describe("date fields", () => {
  let app;
  let dataHome;
  before(async () => {
    let water;
    ({ dataHome, answers: [water] } = freshDataHome("velm-dates-", [
      ["product_create", productInput("Nước suối thùng", { barcode: "8930000555001", price: 120_000, cost: 90_000, stock: 500 })],
    ]));
    velmCmd(dataHome, [["sale_checkout", { input: {
      draftId: null, customerName: "", customerPhone: "", note: "", paymentMethod: "transfer", cashReceived: 0,
      items: [{ productId: water.id, quantity: 1, unitPrice: 120_000 }],
    } }]]);
    app = await startOnPage(dataHome, "6", "reports-from");
    app.__size = SIZES[0];
    await resizeView(app, ...SIZES[0]);
    await waitFor(async () => (await count(app, ".reports-cards")) > 0, 10000, "the first report");
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("a mouse click into a date field opens no calendar and leaves the keys to the page", async () => {
    const field = await boxOf(app, "#reports-from");
    // Where the engine's calendar opened: under the field, a calendar's size.
    const below = { left: field.left, top: field.top + field.height + 6, width: 240, height: 180 };
    const before = xCapture(app, "date-field-before-click");
    xclick(app, field.left + 20, field.top + field.height / 2);
    await waitForFocus(app, "reports-from");
    await new Promise((r) => setTimeout(r, 400));
    const after = xCapture(app, "date-field-after-click");
    assert.ok(changedPixels(before, after, below) < 50, "something opened under the field");
    assert.equal(await count(app, CALENDAR), 0);

    // F1 opens the help from the field; the first Esc closes it.
    xkey(app, "F1");
    await waitFor(async () => (await count(app, HELP)) === 1, 3000, "the help");
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, HELP)) === 0, 3000, "the help to close");

    // Digits typed after a click run through day, month and year.
    xclick(app, field.left + 20, field.top + field.height / 2);
    await waitForFocus(app, "reports-from");
    const month = local(30);
    xkey(app, "ctrl+a");
    xtype(app, month.digits);
    await waitFor(async () => (await fieldText(app, "reports-from")) === month.shown, 3000, () => `${month.shown} in the field`);
    assert.equal(await text(app, ".reports-chip--on"), "Tùy chọn ngày");
    xkey(app, "Return");
    await waitForText(app, ".reports-period strong", `Kỳ ${month.shown} – ${local(0).shown}`, 8000);
  });

  test("typed from the keyboard: Tab in, 01112026 is 1 November 2026, Tab on", async () => {
    // From the quick ranges, Tab reaches "Từ ngày" with its date selected.
    await app.driver.executeScript("document.querySelector('.reports-quick button:last-of-type').focus()");
    xkey(app, "Tab");
    await waitForFocus(app, "reports-from");
    xtype(app, "01112026");
    await waitFor(async () => (await fieldText(app, "reports-from")) === "01/11/2026", 3000, "01/11/2026 in the field");
    xkey(app, "Tab");
    await waitForFocus(app, "reports-to");
    // Backspace takes the year's last digit: the date is no longer whole, and the report says so.
    xkey(app, "End", "BackSpace");
    assert.equal(await fieldText(app, "reports-to"), `${local(0).shown.slice(0, 9)}`);
    xkey(app, "Return");
    await waitForText(app, ".reports-alert", /Vui lòng chọn đủ Từ ngày và Đến ngày\./);
    xtype(app, local(0).shown.slice(9));
    xkey(app, "Return");
    await waitForText(app, ".reports-period strong", `Kỳ 01/11/2026 – ${local(0).shown}`, 8000);
  });

  test("the calendar is Vietnamese, picks a day with the mouse, and F1, Tab and Esc stay the page's", async () => {
    await calendarAtBothSizes(app, "reports-to", "date-calendar");
    // F1 opens the help over an open calendar.
    const button = await boxOf(app, "#reports-to + .date-input__open");
    xclick(app, button.left + button.width / 2, button.top + button.height / 2);
    await waitFor(async () => (await count(app, CALENDAR)) === 1, 3000, "our calendar");
    assert.equal(await text(app, `${CALENDAR} thead`), "T2T3T4T5T6T7CN");
    xkey(app, "F1");
    await waitFor(async () => (await count(app, HELP)) === 1, 3000, "the help over the calendar");
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, HELP)) === 0, 3000, "the help to close");

    // A day picked with the mouse becomes the field's date.
    xclick(app, button.left + button.width / 2, button.top + button.height / 2);
    await waitFor(async () => (await count(app, CALENDAR)) === 1, 3000, "our calendar");
    const day = local(1);
    const target = `${CALENDAR} button[aria-label="${day.shown}"]`;
    if ((await count(app, target)) === 0) {
      // Yesterday lies in the month before.
      const previous = await boxOf(app, `${CALENDAR} button[aria-label="Tháng trước"]`);
      xclick(app, previous.left + 10, previous.top + 10);
    }
    const cell = await boxOf(app, target);
    xclick(app, cell.left + cell.width / 2, cell.top + cell.height / 2);
    await waitFor(async () => (await fieldText(app, "reports-to")) === day.shown, 3000, () => `${day.shown} picked`);
    assert.equal(await count(app, CALENDAR), 0);
    assert.equal(await activeId(app), "reports-to");

    // Tab leaves a field whose calendar is open for the next one.
    xclick(app, button.left + button.width / 2, button.top + button.height / 2);
    await waitFor(async () => (await count(app, CALENDAR)) === 1, 3000, "our calendar");
    xkey(app, "Tab");
    await waitFor(async () => (await activeId(app)) !== "reports-to", 3000, "the focus to move on");
    assert.equal(await count(app, CALENDAR), 0);
  });

  test("Sales history: the first Esc in a date field clicked with the mouse goes back to the counter", async () => {
    await chord(app, [CTRL], "1");
    await waitFor(async () => (await count(app, ".sales-tab")) > 0, 10000, "the counter");
    await app.driver.executeScript("document.activeElement?.blur()");
    xkey(app, "F3");
    await waitFor(async () => (await count(app, "#sales-history-from")) === 1, 5000, "the history");
    const field = await boxOf(app, "#sales-history-from");
    xclick(app, field.left + 20, field.top + field.height / 2);
    await waitForFocus(app, "sales-history-from");
    xtype(app, local(7).digits);
    await waitFor(async () => (await fieldText(app, "sales-history-from")) === local(7).shown, 3000, "the typed date");
    assert.equal(await app.driver.executeScript("return document.getElementById('sales-history-period').value"), "custom");
    await calendarAtBothSizes(app, "sales-history-to", "date-sales-history");
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, "#sales-history-from")) === 0, 3000, "the counter again");
  });

  test("Purchases: the receipt's date and the history's filter take typed dates", async () => {
    await chord(app, [CTRL], "3");
    await waitFor(async () => (await count(app, "#purchase-date")) === 1, 10000, "the Purchases page");
    const field = await boxOf(app, "#purchase-date");
    xclick(app, field.left + 20, field.top + field.height / 2);
    await waitForFocus(app, "purchase-date");
    xkey(app, "ctrl+a");
    xtype(app, "05122026");
    await waitForText(app, ".page-eyebrow", "Phiếu nhập mới · Ngày 05/12/2026");
    await calendarAtBothSizes(app, "purchase-date", "date-purchase-receipt");

    await app.driver.findElement(app.By.xpath("//button[contains(., 'Xem lịch sử nhập')]")).click();
    await waitFor(async () => (await count(app, "#purchase-from")) === 1, 5000, "the history");
    await app.driver.executeScript("document.getElementById('purchase-from').focus()");
    // A day of one digit closed by its separator; shown whole once the field is left.
    xtype(app, "1/12/2026");
    await waitFor(async () => (await fieldText(app, "purchase-from")) === "1/12/2026", 3000, "1/12/2026 typed");
    xkey(app, "Tab");
    await waitFor(async () => (await fieldText(app, "purchase-from")) === "01/12/2026", 3000, "01/12/2026 once left");
    await calendarAtBothSizes(app, "purchase-to", "date-purchase-history");
  });
});
