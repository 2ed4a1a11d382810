// Times the Sales page in the real window under Xvfb as the cashier waits
// for it, at 313, 5,000, 20,000 and 50,000 products for sale. A figure runs
// from the moment a key was sent (its event time, through X as a keyboard
// or scanner sends it, or through WebDriver) until the page shows the result
// and is ready for the next input: the first task after the next frame.
// Keystrokes are measured beside a plain input in the same window, key for
// key in turn, so both see the same load.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { waitForToast } from "../tests/e2e/harness.mjs";
import { Key, activeText, chord, startSales, text, velmCmd, waitFor, waitForText } from "../tests/e2e/support.mjs";
import {
  calibrate, installProbe, keystrokes, loadLine, look, markReached, median, probeRecords, reportKeystrokes, resetProbe, seedProducts,
  sleep, sqlNumber, xScan, xdotool,
} from "./page-bench-support.mjs";

const SIZES = (process.env.VELM_SALES_SIZES ?? "313,5000,20000,50000").split(",").map(Number);
const LARGEST = Math.max(...SIZES);
/** Where every field's keystrokes are timed; elsewhere the search field's only. */
const ALL_FIELDS_AT = new Set([Math.min(...SIZES), LARGEST]);
const RUNS = 7;
/** Which parts run (all by default): keys, scans, next, opens. */
const PARTS = new Set((process.env.VELM_SALES_PARTS ?? "keys,scans,next,opens").split(","));
const SEARCH = "sales-product-search";

const barcode = (i) => `89${String(i).padStart(11, "0")}`;
const sizeLabel = (n) => n.toLocaleString("en-US");

/** `total` products for sale in all, the first-run catalogue's among them. */
function seed(dataHome, total) {
  velmCmd(dataHome, [["units_list", {}]]);
  const seeded = sqlNumber(dataHome, "SELECT count(*) FROM products WHERE status = 'active'");
  seedProducts(dataHome, { count: total - seeded, name: "Sản phẩm thử", code: "SPT", barcodePrefix: "89", stock: 100000 });
}

const line = (label, values) =>
  console.log(`${label}: median ${median(values).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (${values.length} runs)`);

/**
 * The keys of the last scan in the records: every one into the search field,
 * and how long each waited from being sent until the page was ready again
 * (its own ready time, or the next key's start when that came first).
 */
function scanKeys(keys, offset) {
  const enterAt = keys.findLastIndex((k) => k.key === "Enter");
  const first = keys.slice(0, enterAt).findLastIndex((k) => k.key === "Enter") + 1;
  const scan = keys.slice(first, enterAt + 1);
  const stray = scan.find((k) => k.target !== SEARCH);
  if (stray) throw new Error(`a scanned key went to "${stray.target}"`);
  const waits = scan.map((k, i) => Math.min(k.ready, scan[i + 1]?.start ?? Infinity) - (k.sent + offset));
  return { enterSent: scan.at(-1).sent + offset, waits };
}

const clearCart = (app) => app.driver.executeScript(`
  [...document.querySelectorAll(".sales-cart-heading button")].find((b) => b.textContent.trim() === "Xóa tất cả")?.click();`);

async function focusEmptySearch(app) {
  await app.driver.executeScript(`const f = document.getElementById(arguments[0]); f.focus(); f.select();`, SEARCH);
  await sleep(150);
}

/** One scan with `via` keys: Enter sent until the new line is shown and the page ready. */
async function oneScan(app, via, offset, code) {
  await focusEmptySearch(app);
  const rows = await app.driver.executeScript("return document.querySelectorAll('.sales-cart-table tbody tr').length");
  await resetProbe(app, "cartLines");
  await sleep(150);
  if (via === "x") xScan(app, code);
  else {
    let actions = app.driver.actions();
    for (const c of code) actions = actions.sendKeys(c).pause(8);
    await actions.sendKeys(Key.ENTER).perform();
  }
  const mark = await markReached(app, rows + 1, { first: 1000 });
  const { enterSent, waits } = scanKeys((await probeRecords(app)).keys, offset);
  return { took: mark.ready - enterSent, waits };
}

async function measureSize(size) {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "velm-sales-bench-"));
  seed(dataHome, size);
  const app = await startSales({ dataHome });
  const at = `${sizeLabel(size)} products`;
  try {
    await waitFor(() => app.driver.executeScript(`return document.getElementById(${JSON.stringify(SEARCH)}) !== null`), 30000, "the page");
    await sleep(1000);
    await installProbe(app);
    const offset = { x: await calibrate(app, "x"), webdriver: await calibrate(app, "webdriver") };
    console.log(`${at}: ${loadLine()}; key event time to page clock: X ${offset.x.toFixed(1)} ms, WebDriver ${offset.webdriver.toFixed(1)} ms`);

    // Keystrokes: a character and Backspace in turn, so the field's text
    // (and the search's results) change with every key.
    const fields = [
      ["the search field, results open", SEARCH, "2", "thử 00"],
      ["the customer name", "sales-customer-name", "a", "Chị Lan"],
      ["the note", "sales-note", "a", "Giao sau"],
      ["the cash received", "sales-cash-received", "5", "12"],
    ];
    for (const [label, id, char, text] of !PARTS.has("keys") ? [] : ALL_FIELDS_AT.has(size) ? fields : fields.slice(0, 1)) {
      for (const via of ["x", "webdriver"]) {
        // The field's text set as the page sees a paste-free edit: its own value setter and an input event.
        // The plain input holds the same text: a text with Vietnamese letters (two faces of the font)
        // costs more to lay out per key than "abc" in any input.
        await app.driver.executeScript(`const [id, text] = arguments; const field = document.getElementById(id); field.focus();
          const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
          Object.getOwnPropertyDescriptor(prototype, "value").set.call(field, text);
          field.dispatchEvent(new Event("input", { bubbles: true }));
          document.getElementById("bench-plain-input").value = text;`, id, text);
        await sleep(300);
        reportKeystrokes(`${label}, ${at}`, via, await keystrokes(app, { id, via, keys: [char, "Backspace"] }));
      }
    }
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await focusEmptySearch(app);
    await app.driver.actions().sendKeys(Key.BACK_SPACE).perform();

    // One scan: 13 digits 8 ms apart and Enter, a new line each time.
    let product = 1;
    const next = () => barcode((product++ * 7919) % (size - 20) + 1);
    for (const via of PARTS.has("scans") ? ["x", "webdriver"] : []) {
      const runs = [];
      const waits = [];
      for (let i = 0; i < RUNS; i++) {
        const scan = await oneScan(app, via, offset[via], next());
        runs.push(scan.took);
        waits.push(...scan.waits);
        await sleep(300);
      }
      line(`one scan, Enter to its cart line, ${at} (${via === "x" ? "X keys" : "WebDriver keys"})`, runs);
      line(`  each scanned key, sent until the page was ready again, ${at} (${via === "x" ? "X keys" : "WebDriver keys"})`, waits);
      await clearCart(app);
      await sleep(500);
    }

    // Ten scans in a row, as fast as the scanner sends them.
    const tens = [];
    for (let i = 0; i < (PARTS.has("scans") ? 3 : 0); i++) {
      await focusEmptySearch(app);
      await resetProbe(app, "cartLines");
      await sleep(150);
      const codes = Array.from({ length: 10 }, next);
      xScan(app, ...codes);
      const mark = await markReached(app, 10, { first: 2500, timeout: 30000 });
      tens.push(mark.ready - scanKeys((await probeRecords(app)).keys, offset.x).enterSent);
      await clearCart(app);
      await sleep(600);
    }
    if (tens.length) line(`ten scans in a row, the last Enter to the tenth line, ${at} (X keys)`, tens);

    // The next customer: a cash sale completed with the keys, and the next
    // scan as soon as the sale is in the database.
    const nexts = [];
    for (let i = 0; i < (PARTS.has("next") ? 5 : 0); i++) {
      await focusEmptySearch(app);
      await resetProbe(app, "cartLines");
      xScan(app, next());
      await markReached(app, 1);
      await app.driver.executeScript("document.activeElement?.blur()");
      await sleep(100);
      xdotool(app, "key", "F8");
      await waitFor(() => app.driver.executeScript("return !!document.getElementById('sales-payment-review')"), 5000, "the review")
        .catch(async (error) => {
          throw new Error(`${error.message}; the page says "${await text(app, ".notice--error span")}", the focus is on "${await activeText(app)}", invalid: ${await app.driver.executeScript("return [...document.querySelectorAll('[aria-invalid=true]')].map((e) => e.id + '=' + e.value).join()")}`);
        });
      xdotool(app, "key", "F3");
      await sleep(300);
      await resetProbe(app, "cartLines");
      await sleep(150);
      const sold = sqlNumber(dataHome, "SELECT count(*) FROM sales_orders");
      xdotool(app, "key", "Return");
      await waitFor(() => sqlNumber(dataHome, "SELECT count(*) FROM sales_orders") > sold, 10000, "the sale in the database");
      await sleep(60);
      xScan(app, next());
      const scanned = await look(async () => {
        const { marks } = await probeRecords(app);
        const cleared = marks.findIndex((m) => m.value === 0);
        const mark = cleared >= 0 ? marks.slice(cleared).find((m) => m.value === 1) : null;
        return mark && mark.ready > 0 ? mark : null;
      }, { first: 1500, what: "the next customer's line" });
      nexts.push(scanned.ready - scanKeys((await probeRecords(app)).keys, offset.x).enterSent);
      await clearCart(app);
      await sleep(1500);
    }
    if (nexts.length) line(`the next customer's first scan right after a completed sale, Enter to its line, ${at} (X keys)`, nexts);

    if (size === LARGEST && PARTS.has("opens")) await opens(app, offset.x, next);
  } finally {
    await app.stop();
    fs.rmSync(dataHome, { recursive: true, force: true });
  }
}

/** Ctrl+1 from the Products page: sent until the counter shows five open orders and is ready. */
async function openCounter(app, offset) {
  await resetProbe(app, "counterShown");
  await sleep(150);
  xdotool(app, "key", "ctrl+1");
  const mark = await markReached(app, 1, { first: 1200, timeout: 20000 });
  const key = (await probeRecords(app)).keys.find((k) => k.key === "1");
  return mark.ready - (key.sent + offset);
}

async function opens(app, offset, next) {
  const at = `${sizeLabel(LARGEST)} products`;
  while ((await app.driver.executeScript("return document.querySelectorAll('.sales-tab').length")) < 5) {
    await chord(app, [Key.CONTROL], "n");
  }
  const kept = [];
  for (let i = 0; i < RUNS; i++) {
    await chord(app, [Key.CONTROL], "2");
    await waitFor(() => app.driver.executeScript("return !document.querySelector('.sales-page')"), 5000, "another page");
    await sleep(300);
    kept.push(await openCounter(app, offset));
  }
  line(`open the page with five open orders, ${at} (X keys)`, kept);

  // A first open: a product stopped on the Products page meanwhile, so the
  // page's kept catalogue is stale and the page loads it again. Then a scan
  // at once, which the loading must not hold up.
  const firstOpens = [];
  const scans = [];
  for (let i = 0; i < RUNS; i++) {
    await chord(app, [Key.CONTROL], "2");
    await waitForText(app, ".page-heading h1", "Hàng hóa", 20000);
    const keyword = await app.driver.findElement(app.By.id("product-keyword"));
    await keyword.clear();
    await keyword.sendKeys(`Sản phẩm thử ${String(LARGEST - 100 - i).padStart(5, "0")}`);
    // Counted in the page: the cards follow the keyword in a transition, and
    // the driver's element list can meet a card replaced meanwhile.
    await waitFor(
      () => app.driver.executeScript(`return document.querySelector('.products-list[aria-busy="false"]') !== null
        && document.querySelectorAll('.product-card').length === 1`),
      20000, "the one card");
    await app.driver.findElement(app.By.css(".product-card__tick input")).click();
    await app.driver.findElement(app.By.css(".products-bulk-bar .products-danger")).click();
    await waitForText(app, ".product-dialog h2", "Ngừng bán sản phẩm này?");
    await app.driver.findElement(app.By.xpath("//button[text()='Xác nhận ngừng bán']")).click();
    await waitForToast(app, "Đã ngừng bán 1 sản phẩm.", 20000);
    await sleep(300);
    firstOpens.push(await openCounter(app, offset));
    const rows = await app.driver.executeScript("return document.querySelectorAll('.sales-cart-table tbody tr').length");
    await resetProbe(app, "cartLines");
    xScan(app, next());
    const mark = await markReached(app, rows + 1, { first: 1200 });
    scans.push(mark.ready - scanKeys((await probeRecords(app)).keys, offset).enterSent);
    await sleep(1500);
  }
  line(`first open with five open orders (the catalogue changed meanwhile), ${at} (X keys)`, firstOpens);
  line(`  a scan at once after that open, Enter to its line, ${at} (X keys)`, scans);

  // The catalogue's reply from the call to the parsed value in the page,
  // with the bridge's round trip and JSON.parse apart.
  const crossings = [];
  const trips = [];
  const parses = [];
  for (let i = 0; i < RUNS; i++) {
    const [trip, parse] = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const start = performance.now();
      window.webkit.messageHandlers.velm.postMessage({ name: "sales_products_list", args: "{}" })
        .then((text) => {
          const arrived = performance.now();
          const ok = JSON.parse(text).value.length >= ${LARGEST - 100};
          done(ok ? [arrived - start, performance.now() - arrived] : [-1, -1]);
        }, () => done([-1, -1]));`);
    if (trip < 0) throw new Error("the catalogue did not cross");
    trips.push(trip);
    parses.push(parse);
    crossings.push(trip + parse);
  }
  line("catalogue call to parsed value in the page", crossings);
  line("catalogue bridge round trip", trips);
  line("catalogue JSON.parse", parses);
}

for (const size of SIZES) await measureSize(size);
console.log(`end: ${loadLine()}`);
