// Times the Sales page in the real window under Xvfb with 50,000 products.
// Each figure runs from the key press (seen by the page in the capture phase)
// to the first state of the page that shows its result.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { waitForToast } from "../tests/e2e/harness.mjs";
import { Key, chord, focusSearch, scan, startSales, waitFor, waitForText } from "../tests/e2e/support.mjs";
import { report, seedProducts } from "./page-bench-support.mjs";

const PRODUCTS = 50_000;
const RUNS = 7;

const seed = (dataHome) =>
  seedProducts(dataHome, { count: PRODUCTS, name: "Sản phẩm thử", code: "SPT", barcodePrefix: "89", stock: 100000 });

/** Arms a probe: from the next press of `key` to the first mutation after which `done()` holds. */
async function arm(app, key, done) {
  // The predicate is part of the script itself: the page's policy forbids eval.
  await app.driver.executeScript(`
    const [key] = arguments;
    const done = ${done};
    const probe = window.__probe = { start: 0, end: 0 };
    const onKey = (event) => {
      if (event.key !== key || probe.start) return;
      probe.start = performance.now();
      window.removeEventListener("keydown", onKey, true);
    };
    window.addEventListener("keydown", onKey, true);
    const observer = new MutationObserver(() => {
      if (probe.start && !probe.end && done()) { probe.end = performance.now(); observer.disconnect(); }
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });`, key);
}

async function measured(app) {
  const probe = await waitFor(() => app.driver.executeScript("return window.__probe.end ? window.__probe : null"), 10000, "the probe");
  return probe.end - probe.start;
}


const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "velm-sales-bench-"));
seed(dataHome);
const app = await startSales({ dataHome });
try {
  await waitFor(() => app.driver.executeScript("return document.getElementById('sales-product-search') !== null"), 20000, "the page");
  const scans = [];
  for (let i = 1; i <= RUNS; i++) {
    await focusSearch(app);
    const rows = await app.driver.executeScript("return document.querySelectorAll('.sales-cart-table tbody tr').length");
    await arm(app, "Enter", `() => document.querySelectorAll('.sales-cart-table tbody tr').length === ${rows + 1}`);
    await scan(app, `89${String(i * 7001).padStart(11, "0")}`);
    scans.push(await measured(app));
  }
  report("scan to cart line", scans, 50);

  const keys = [];
  for (let i = 0; i < RUNS; i++) {
    await focusSearch(app);
    await app.driver.executeScript("const f = document.getElementById('sales-product-search'); f.select();");
    await app.driver.actions().sendKeys("thử 1").perform();
    await waitFor(() => app.driver.executeScript("return !!document.querySelector('.sales-results')"), 3000, "results");
    const digit = String(i + 2);
    await arm(app, digit, `() => document.querySelector('.sales-results-heading span')?.textContent !== ${JSON.stringify("")} &&
      document.getElementById('sales-product-search').value.endsWith(${JSON.stringify(digit)}) &&
      !!document.querySelector('#sales-product-results li')`);
    await app.driver.actions().sendKeys(digit).perform();
    keys.push(await measured(app));
  }
  report("search key stroke to results", keys, 16);
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();

  const completes = [];
  for (let i = 0; i < RUNS; i++) {
    await focusSearch(app);
    await scan(app, `89${String(100 + i).padStart(11, "0")}`);
    await waitFor(() => app.driver.executeScript("return document.querySelectorAll('.sales-cart-table tbody tr').length > 0"), 3000, "a line");
    // The payment keys do not act inside a field.
    await app.driver.executeScript("document.activeElement?.blur()");
    await app.driver.actions().sendKeys(Key.F8).perform();
    await waitFor(() => app.driver.executeScript("return !!document.getElementById('sales-payment-review')"), 3000, "the review");
    await app.driver.actions().sendKeys(Key.F3).perform();
    await arm(app, "Enter", "() => !document.querySelector('.sales-cart-table') && !document.getElementById('sales-payment-review')");
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    completes.push(await measured(app));
    await new Promise((r) => setTimeout(r, 300));
  }
  report("complete sale to cleared cart", completes, 150);

  while ((await app.driver.executeScript("return document.querySelectorAll('.sales-tab').length")) < 5) {
    await chord(app, [Key.CONTROL], "n");
  }
  const opens = [];
  for (let i = 0; i < RUNS; i++) {
    await chord(app, [Key.CONTROL], "2");
    await waitFor(() => app.driver.executeScript("return !document.querySelector('.sales-page')"), 5000, "another page");
    await new Promise((r) => setTimeout(r, 200));
    await arm(app, "1", "() => document.querySelectorAll('.sales-tab').length === 5 && !!document.querySelector('.sales-counter')");
    await chord(app, [Key.CONTROL], "1");
    opens.push(await measured(app));
  }
  report("open the page with five open orders", opens, 300);

  // A first open: a product stopped on the Products page meanwhile, so the
  // page's kept catalogue is stale and the page loads it again.
  const firstOpens = [];
  for (let i = 0; i < RUNS; i++) {
    await chord(app, [Key.CONTROL], "2");
    await waitForText(app, ".page-heading h1", "Hàng hóa", 20000);
    const keyword = await app.driver.findElement(app.By.id("product-keyword"));
    await keyword.clear();
    await keyword.sendKeys(`Sản phẩm thử ${String(40001 + i).padStart(5, "0")}`);
    await waitFor(async () => (await app.driver.findElements(app.By.css(".product-card"))).length === 1, 20000, "the one card");
    await app.driver.findElement(app.By.css(".product-card__tick input")).click();
    await app.driver.findElement(app.By.css(".products-bulk-bar .products-danger")).click();
    await waitForText(app, ".product-dialog h2", "Ngừng bán sản phẩm này?");
    await app.driver.findElement(app.By.xpath("//button[text()='Xác nhận ngừng bán']")).click();
    await waitForToast(app, "Đã ngừng bán 1 sản phẩm.", 20000);
    await new Promise((r) => setTimeout(r, 200));
    await arm(app, "1", "() => document.querySelectorAll('.sales-tab').length === 5 && !!document.querySelector('.sales-counter')");
    await chord(app, [Key.CONTROL], "1");
    firstOpens.push(await measured(app));
  }
  report("first open with five open orders (the catalogue changed meanwhile)", firstOpens, 300);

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
          const ok = JSON.parse(text).value.length >= ${PRODUCTS};
          done(ok ? [arrived - start, performance.now() - arrived] : [-1, -1]);
        }, () => done([-1, -1]));`);
    if (trip < 0) throw new Error("the catalogue did not cross");
    trips.push(trip);
    parses.push(parse);
    crossings.push(trip + parse);
  }
  const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  const line = (label, v) => console.log(`${label}: median ${median(v).toFixed(1)} ms, max ${Math.max(...v).toFixed(1)} ms`);
  line("catalogue call to parsed value in the page", crossings);
  line("catalogue bridge round trip", trips);
  line("catalogue JSON.parse", parses);
} finally {
  await app.stop();
  fs.rmSync(dataHome, { recursive: true, force: true });
}
