// Figures of the Products page in the real window (not a test: they depend
// on the machine). A catalogue of 5,000 products with one picture each
// (about 200 KB, all the same bytes, one file linked under every name):
//   - switching to the page until its first cards are in the document and
//     laid out, their handlers attached;
//   - one keystroke in the filter: the input event until the list is
//     rendered and laid out again, until the next task, and until the cards
//     of the new text are drawn (they follow after the key's frame);
//   - the web process's memory after the first page's pictures arrived and
//     after paging through 20 pages, each page's pictures arrived.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { buildDir, startProgram } from "../tests/e2e/harness.mjs";
import { pngPicture } from "../tests/e2e/pictures.mjs";
import { installProbe, keystrokes as realKeystrokes, reportKeystrokes } from "./page-bench-support.mjs";

const PRODUCTS = 5000;
const PAGES = 20;

const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "velm-bench-page-"));
const xdg = path.join(dataHome, "data");
const folder = path.join(xdg, "com.orvan.velm");
const database = path.join(folder, "velm.sqlite3");
const sql = (query) => execFileSync("sqlite3", [database, query], { encoding: "utf8", maxBuffer: 64 << 20 }).trim();

const fillStart = Date.now();
execFileSync(path.join(buildDir, "products_bench"), ["fill", xdg, String(PRODUCTS)], { stdio: "ignore" });
sql("UPDATE product_images SET mime_type = 'image/png'");
const picture = pngPicture(300, 220, { noise: 255 });
const original = path.join(dataHome, "picture.png");
fs.writeFileSync(original, picture);
const images = path.join(folder, "images", "products");
for (const name of sql("SELECT storage_name FROM product_images").split("\n")) {
  fs.rmSync(path.join(images, name), { force: true });
  fs.linkSync(original, path.join(images, name));
}
console.log(`fill: ${PRODUCTS} products, one ${Math.round(picture.length / 1024)} KB picture each, ${Date.now() - fillStart} ms`);

console.log(`load average: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")} on ${os.cpus().length} cores`);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function webProcess() {
  const pidFile = fs.readdirSync(dataHome).find((name) => name.endsWith(".pid"));
  const program = Number(fs.readFileSync(path.join(dataHome, pidFile), "utf8"));
  const children = (pid) =>
    fs.readdirSync(`/proc/${pid}/task`).flatMap((task) =>
      fs.readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number));
  const web = children(program).find((pid) => fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("WebKitWebProcess"));
  if (!web) throw new Error("no web process found");
  return web;
}

function memoryMiB(pid) {
  const field = (file, key) => Number(fs.readFileSync(file, "utf8").match(new RegExp(`^${key}:\\s+(\\d+)`, "m"))[1]) / 1024;
  return { rss: field(`/proc/${pid}/status`, "VmRSS"), pss: field(`/proc/${pid}/smaps_rollup`, "Pss") };
}

// Resolves once every picture of the shown cards has arrived (or failed to).
const PICTURES_SETTLED = `
  const done = arguments[arguments.length - 1];
  const start = performance.now();
  (function check() {
    const cards = [...document.querySelectorAll("#product-card-grid .product-card")];
    const settled = cards.length > 0 && cards.every((card) => {
      const img = card.querySelector("img");
      return img ? img.complete : false;
    });
    if (settled || performance.now() - start > 10000) done(performance.now() - start);
    else setTimeout(check, 20);
  })();`;

const app = await startProgram({ dataHome });
try {
  const { driver } = app;
  const script = (source, ...args) => driver.executeAsyncScript(source, ...args);

  // Ctrl+5, then Ctrl+2 through the page's own key handling; timed inside the page.
  const SWITCH = `
    const done = arguments[arguments.length - 1];
    const press = (key) => window.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey: true, bubbles: true, cancelable: true }));
    press("5");
    setTimeout(() => {
      const start = performance.now();
      press("2");
      (function check() {
        const card = document.querySelector("#product-card-grid .product-card");
        if (card) { card.getBoundingClientRect(); done(performance.now() - start); }
        else if (performance.now() - start > 20000) done(-1);
        else requestAnimationFrame(check);
      })();
    }, 300);`;
  const switches = [];
  for (let run = 0; run < 5; run++) {
    switches.push(await script(SWITCH));
    await script(PICTURES_SETTLED);
  }
  console.log(`switch to the page until the first cards are interactive: median ${median(switches).toFixed(0)} ms (runs ${switches.map((t) => t.toFixed(0)).join(", ")})`);

  // Each key: the input event, React's render and commit, and the layout
  // forced right after; then, separately, until the next task (a frame may
  // be painted in between).
  const KEYSTROKES = `
    const done = arguments[arguments.length - 1];
    const waitCards = arguments[0];
    const field = document.getElementById("product-keyword");
    field.focus();
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    const typed = "Sản phẩm thử nghiệm số 1234";
    const render = [], task = [], cards = [];
    const list = document.querySelector(".products-list");
    let i = 0;
    function step() {
      if (i === typed.length) { done({ render, task, cards }); return; }
      i++;
      const start = performance.now();
      setter.call(field, typed.slice(0, i));
      field.dispatchEvent(new Event("input", { bubbles: true }));
      document.getElementById("product-card-grid")?.getBoundingClientRect();
      render.push(performance.now() - start);
      if (!waitCards) {
        setTimeout(() => { task.push(performance.now() - start); requestAnimationFrame(() => setTimeout(step, 30)); }, 0);
        return;
      }
      // Until the cards follow the text, drawn (the next key waits for them).
      setTimeout(function follow() {
        if (list.getAttribute("aria-busy") !== "false") { setTimeout(follow, 1); return; }
        requestAnimationFrame(() => setTimeout(() => { cards.push(performance.now() - start); setTimeout(step, 30); }, 0));
      }, 0);
    }
    step();`;
  const keystrokes = await script(KEYSTROKES, false);
  console.log(`filter keystroke, input event until rendered and laid out: median ${median(keystrokes.render).toFixed(1)} ms, worst ${Math.max(...keystrokes.render).toFixed(1)} ms over ${keystrokes.render.length} keys`);
  console.log(`  until the next task (a frame painted in between): median ${median(keystrokes.task).toFixed(1)} ms`);
  // The same keys again from an empty field, each waiting for its cards.
  await driver.executeScript(`
    const field = document.getElementById("product-keyword");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "");
    field.dispatchEvent(new Event("input", { bubbles: true }));`);
  await script(PICTURES_SETTLED);
  const { cards } = await script(KEYSTROKES, true);
  console.log(`  until the cards follow the text, drawn (the next key waits for them): median ${median(cards).toFixed(1)} ms`);
  const matches = await driver.executeScript("return document.querySelector('.products-summary__matches').textContent");
  console.log(`  (after typing: ${matches})`);
  // Real keys in the filter (it holds the text typed above), until the page is ready for the next one.
  await installProbe(app);
  for (const via of ["x", "webdriver"]) {
    reportKeystrokes(`the Products filter, ${PRODUCTS.toLocaleString("en-US")} products`, via,
      await realKeystrokes(app, { id: "product-keyword", via, keys: ["5", "Backspace"], gap: 300 }));
  }
  await driver.executeScript(`
    const field = document.getElementById("product-keyword");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "");
    field.dispatchEvent(new Event("input", { bubbles: true }));`);
  await script(PICTURES_SETTLED);

  const web = webProcess();
  await sleep(1500);
  const first = memoryMiB(web);
  const pageTimes = [];
  for (let page = 0; page < PAGES; page++) {
    await driver.executeScript(`[...document.querySelectorAll(".products-paging button")].find((b) => b.textContent === "Trang sau").click();`);
    pageTimes.push(await script(PICTURES_SETTLED));
  }
  const label = await driver.executeScript("return document.querySelector('.products-page-label').textContent");
  await sleep(1500);
  const after = memoryMiB(web);
  console.log(`pictures of a page arrive in: median ${median(pageTimes).toFixed(0)} ms`);
  console.log(`web process memory after the first page: RSS ${first.rss.toFixed(0)} MiB, PSS ${first.pss.toFixed(0)} MiB`);
  console.log(`web process memory after ${PAGES} more pages (${label}): RSS ${after.rss.toFixed(0)} MiB, PSS ${after.pss.toFixed(0)} MiB, ratio ${(after.rss / first.rss).toFixed(2)}`);
} finally {
  await app.stop();
  fs.rmSync(dataHome, { recursive: true, force: true });
}
