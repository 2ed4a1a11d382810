// Helpers of the Sales page's end-to-end tests: seeding through velm-cmd,
// reading the database, typing like a scanner, waiting for texts, and
// reading the printed PDFs.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";

export { Key };
import { buildDir, startProgram, waitForToast } from "./harness.mjs";

export { waitForToast };

export const dataDir = (dataHome) => path.join(dataHome, "data", "com.orvan.velm");
export const databaseFile = (dataHome) => path.join(dataDir(dataHome), "velm.sqlite3");
export const printsDir = (dataHome) => path.join(dataDir(dataHome), "prints");

/** Runs commands through velm-cmd on the data folder; answers the values, fails on an error. */
export function velmCmd(dataHome, calls) {
  const input = calls.map(([name, args]) => `${name} ${JSON.stringify(args ?? {})}`).join("\n") + "\n";
  const run = spawnSync(path.join(buildDir, "velm-cmd"), [], {
    input,
    env: { ...process.env, XDG_DATA_HOME: path.join(dataHome, "data") },
    maxBuffer: 64 * 1024 * 1024,
  });
  const lines = run.stdout.toString().trim().split("\n");
  return lines.map((line, i) => {
    assert.ok(line.startsWith("ok "), `${calls[i]?.[0]}: ${line} ${run.stderr}`);
    return JSON.parse(line.slice(3));
  });
}

export const productInput = (name, { barcode = "", price = 10000, stock = 50, unit = "Chai" } = {}) => ({
  input: {
    product: { name, barcode, salePrice: price, latestCost: 0, stock, unit, lowStock: 0, status: "active", conversionUnits: [] },
    images: [],
    coverImageIndex: 0,
  },
});

/** Rows of a read-only query, as objects; waits while the program holds a write lock. */
export function query(dataHome, sql) {
  const out = execFileSync("sqlite3", ["-readonly", "-json", "-cmd", ".timeout 5000", databaseFile(dataHome), sql]).toString().trim();
  return out === "" ? [] : JSON.parse(out);
}

export async function startSales(options = {}) {
  const app = await startProgram(options);
  await app.driver.wait(async () => (await count(app, ".sales-tab")) > 0, 15000, "no open order tab");
  return app;
}

export const text = (app, selector) =>
  app.driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? null", selector);

export const texts = (app, selector) =>
  app.driver.executeScript("return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)", selector);

export const count = (app, selector) =>
  app.driver.executeScript("return document.querySelectorAll(arguments[0]).length", selector);

export async function waitForText(app, selector, expected, timeout = 5000) {
  let last = null;
  await app.driver.wait(async () => {
    last = await text(app, selector);
    return typeof expected === "string" ? last === expected : expected.test(last ?? "");
  }, timeout).catch(() => {
    throw new Error(`${selector} never showed ${expected}; last: ${last}`);
  });
  return last;
}

export async function waitFor(check, timeout = 5000, message = "condition") {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${message}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Clicks an element after scrolling it into the middle of its scrolling box. */
export async function clickInView(app, element) {
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
  await element.click();
}

export const press = (app, ...keys) => app.driver.actions().sendKeys(...keys).perform();

export async function chord(app, modifiers, key) {
  let actions = app.driver.actions();
  for (const modifier of modifiers) actions = actions.keyDown(modifier);
  actions = actions.sendKeys(key);
  for (const modifier of [...modifiers].reverse()) actions = actions.keyUp(modifier);
  await actions.perform();
}

/** Types into the focused element one character every `ms`, as a barcode scanner does, then Enter. */
export async function scan(app, code, ms = 10) {
  let actions = app.driver.actions();
  for (const c of code) actions = actions.sendKeys(c).pause(ms);
  await actions.sendKeys(Key.ENTER).perform();
}

/** Tabs out of fields: the counter's function keys do not act inside one. */
export async function leaveField(app) {
  for (let i = 0; i < 6; i++) {
    const editable = await app.driver.executeScript(
      "const e = document.activeElement; return !!e && (e.tagName === 'INPUT' || e.tagName === 'TEXTAREA' || e.tagName === 'SELECT')");
    if (!editable) return;
    await app.driver.actions().sendKeys(Key.TAB).perform();
  }
  throw new Error("the focus stayed in a field");
}

export async function blur(app) {
  await app.driver.executeScript("document.activeElement?.blur()");
}

export async function focusSearch(app) {
  // What a failed scan left in the field is replaced by the next one.
  await app.driver.executeScript("const f = document.getElementById('sales-product-search'); f.focus(); f.select();");
}

/** The open orders the database holds. */
export async function storedDrafts(app) {
  const reply = await app.call("sale_drafts_list", {});
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value;
}

/** The cart as shown: name and quantity of each line. */
export const cartLines = (app) =>
  app.driver.executeScript(`return [...document.querySelectorAll(".sales-cart-table tbody tr")].map((row) =>
    [row.querySelector(".sales-cart-product strong").textContent, row.querySelector("input[id^=sale-quantity-]").value])`);

/** The PDFs printed so far, oldest first. */
export function printedFiles(dataHome) {
  const folder = printsDir(dataHome);
  if (!fs.existsSync(folder)) return [];
  return fs.readdirSync(folder).filter((f) => f.endsWith(".pdf")).sort().map((f) => path.join(folder, f));
}

export async function nextPrint(dataHome, before, timeout = 8000) {
  return waitFor(() => {
    const files = printedFiles(dataHome);
    return files.length > before ? files[files.length - 1] : null;
  }, timeout, "a printed PDF");
}

/** Pages and page size (mm) of a PDF. */
export function pdfPages(file) {
  const info = execFileSync("pdfinfo", [file]).toString();
  const pages = Number(info.match(/Pages:\s+(\d+)/)[1]);
  const [, w, h] = info.match(/Page size:\s+([\d.]+) x ([\d.]+) pts/);
  return { pages, widthMm: (Number(w) * 25.4) / 72, heightMm: (Number(h) * 25.4) / 72 };
}

/** Renders the first page to a PNG next to the artifacts and answers its path. */
export function renderPage(file, name, artifactsDir, dpi = 254) {
  fs.mkdirSync(artifactsDir, { recursive: true });
  const base = path.join(artifactsDir, name);
  execFileSync("pdftoppm", ["-png", "-r", String(dpi), "-f", "1", "-l", "1", "-singlefile", file, base]);
  return `${base}.png`;
}

/** The width in mm of the widest dark horizontal run in a greyscale render (the dashed rules). */
export function widestRuleMm(file, dpi = 254) {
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
export const cutOff = (app, selector) =>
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
export const wrapped = (app, selector) =>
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
