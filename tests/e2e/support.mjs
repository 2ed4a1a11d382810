// The helpers the end-to-end files share, each written once: the data folder
// seeded through velm-cmd and read back with sqlite3, the program started on
// a page, reading the page, the common waits, keys and clicks, the checks at
// both window sizes, and the printed PDFs. The harness (harness.mjs) keeps
// the X server, the driver, the program, the toasts and the window's size.
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Key } from "selenium-webdriver";
import { artifactsDir, buildDir, resizeView, root, startProgram } from "./harness.mjs";
import { pngPicture } from "./pictures.mjs";

// For the benchmarks under bench/, which cannot reach the selenium package from there.
export { Key };

// ---- The data folder ----

export const dataDir = (dataHome) => path.join(dataHome, "data", "com.orvan.velm");
export const databaseFile = (dataHome) => path.join(dataDir(dataHome), "velm.sqlite3");
const printsDir = (dataHome) => path.join(dataDir(dataHome), "prints");
export const imagesDir = (dataHome) => path.join(dataDir(dataHome), "images", "products");

/** Removes a folder a test made (nothing when it was never made). */
export function removeFolder(folder) {
  if (folder) fs.rmSync(folder, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}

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

/** A fresh data folder whose database velm-cmd has made, then `calls` run on it; answers their values. */
export function freshDataHome(prefix, calls = []) {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  return { dataHome, answers: velmCmd(dataHome, [["units_list", {}], ...calls]).slice(1) };
}

/** The arguments of product_create for an active product; `picture` adds one picture, the cover. */
export function productInput(name, { barcode = "", price = 20000, cost = 0, stock = 10, unit = "Gói", lowStock = 0, picture = false } = {}) {
  return {
    input: {
      product: { name, barcode, salePrice: price, latestCost: cost, stock, unit, lowStock, status: "active", conversionUnits: [] },
      images: picture ? [{ originalName: "a.png", mimeType: "image/png", bytes: [...pngPicture(1, 1)] }] : [],
      coverImageIndex: 0,
    },
  };
}

const sqlite3 = (dataHome, options, sql) =>
  execFileSync("sqlite3", [...options, "-cmd", ".timeout 5000", databaseFile(dataHome), sql], { encoding: "utf8" }).trim();

/** Rows of a read-only query, as objects; waits while the program holds a write lock. */
export function query(dataHome, sql) {
  const out = sqlite3(dataHome, ["-readonly", "-json"], sql);
  return out === "" ? [] : JSON.parse(out);
}

/** A read-only query as sqlite3 prints it: rows of "|"-joined columns, one a line. */
export const queryText = (dataHome, sql) => sqlite3(dataHome, ["-readonly"], sql);

/** A statement that writes, beside the program or before it starts. */
export const execute = (dataHome, sql) => sqlite3(dataHome, [], sql);

// ---- The program ----

/** Starts the program and waits for the counter's first open order. */
export async function startSales(options = {}) {
  const app = await startProgram(options);
  await app.driver.wait(async () => (await count(app, ".sales-tab")) > 0, 15000, "no open order tab");
  return app;
}

/** Starts the program and shows one page through its Ctrl+digit shortcut. */
export async function startOnPage(dataHome, digit, readyId) {
  const app = await startProgram({ dataHome });
  await waitFor(() => app.driver.executeScript("return document.querySelector('.sales-tab, .app-shell') !== null"), 15000, "the shell");
  await chord(app, [Key.CONTROL], digit);
  await waitFor(() => app.driver.executeScript(`return document.getElementById(${JSON.stringify(readyId)}) !== null`), 10000, readyId);
  return app;
}

/** A call from the page that must succeed; answers its value. */
export async function must(app, name, args = {}) {
  const reply = await app.call(name, args);
  assert.equal(reply?.ok, true, `${name}: ${JSON.stringify(reply)}`);
  return reply.value;
}

export const storage = (app, key) => app.driver.executeScript("return localStorage.getItem(arguments[0])", key);

// ---- Reading the page ----

export const text = (app, selector) =>
  app.driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? null", selector);

export const texts = (app, selector) =>
  app.driver.executeScript("return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)", selector);

export const count = (app, selector) =>
  app.driver.executeScript("return document.querySelectorAll(arguments[0]).length", selector);

export const activeId = (app) => app.driver.executeScript("return document.activeElement?.id ?? ''");

/** What holds the focus, in words: its label or its text. */
export const activeText = (app) => app.driver.executeScript(`const e = document.activeElement;
  return !e || e === document.body ? "the page body" : e.getAttribute("aria-label") || e.textContent.trim().slice(0, 80)`);

// ---- Waits ----

/** Polls `check` until it answers something true and answers that; `message` (a text or a function) names what was awaited. */
export async function waitFor(check, timeout = 5000, message = "condition") {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${typeof message === "function" ? message() : message}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Waits until the first element matching `selector` has the text `expected` (a text or a RegExp); answers it. */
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

/** Waits until nothing matches `selector`. */
export const gone = (app, selector, timeout = 5000) =>
  app.driver.wait(async () => (await text(app, selector)) === null, timeout, `${selector} stayed`);

/** Keys typed before a dialog or form has taken the focus would go elsewhere: wait for it. */
export async function waitForFocus(app, id, timeout = 5000) {
  await waitFor(async () => (await activeId(app)) === id, timeout, `the focus on #${id} (it is on ${await activeText(app)})`);
}

// ---- Keys and clicks ----

/** WebDriver key actions: texts and keys in turn. */
export const press = (app, ...keys) => app.driver.actions().sendKeys(...keys).perform();

/** A key with modifiers held, released in the reverse order. */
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

/** Takes the focus out of every field: the pages' function keys do not act inside one. */
export async function blur(app) {
  await app.driver.executeScript("document.activeElement?.blur()");
}

/** Focuses the counter's search field with its text selected: a failed scan's text is replaced by the next one. */
export async function focusSearch(app) {
  await app.driver.executeScript("const f = document.getElementById('sales-product-search'); f.focus(); f.select();");
}

/** Clicks an element after scrolling it into the middle of its scrolling box (a sticky bar may cover its edge). */
export async function clickInView(app, element) {
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
  await element.click();
}

/** Clicks the first element matching the selector whose text contains `label`. */
export async function clickText(app, selector, label) {
  const clicked = await app.driver.executeScript(
    `const [selector, label] = arguments;
     const el = [...document.querySelectorAll(selector)].find((e) => e.textContent.includes(label));
     if (!el) return false;
     el.click();
     return true;`, selector, label);
  assert.ok(clicked, `no ${selector} with ${label}`);
}

/** Picks an option of a select by its value, as a user's choice does (the page hears the change). */
export const choose = (app, selector, value) => app.driver.executeScript(`
  const select = document.querySelector(arguments[0]);
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
  select.dispatchEvent(new Event("change", { bubbles: true }));`, selector, value);

// ---- Both window sizes ----

export const SIZES = [[1366, 820], [1024, 768]];

/** The page grown wider than the window; with `main`, its main area scrolling sideways too. */
const widerThanWindow = (app, { main = false } = {}) => app.driver.executeScript(`
  const out = [];
  if (document.documentElement.scrollWidth > window.innerWidth) out.push("page wider than the window");
  const main = arguments[0] && document.querySelector("main");
  if (main && main.scrollWidth > main.clientWidth + 1) out.push("main wider than its box");
  return out;`, main);

/** The check of the Purchases and Debts pages and the dialogs over them: neither the page nor its main area wider. */
export const mainWider = (app) => widerThanWindow(app, { main: true });

/**
 * At each window size: the faults `check` finds (it answers a list; none
 * expected) and a screenshot, with `scrolled` one more at the end of the
 * scrolled workspace. Ends at the first size.
 */
export async function atBothSizes(app, name, { check = widerThanWindow, scrolled = false } = {}) {
  for (const [width, height] of SIZES) {
    await resizeView(app, width, height);
    await app.driver.wait(() => app.driver.executeScript("return document.fonts.status === 'loaded'"), 5000);
    const faults = await check(app);
    const place = (where) => app.driver.executeScript(
      "const w = document.querySelector('main.workspace'); w.scrollTop = arguments[0] === 'top' ? 0 : w.scrollHeight;", where);
    if (scrolled) await place("top");
    await app.screenshot(`${name}-${width}x${height}`);
    if (scrolled) {
      await place("bottom");
      await app.screenshot(`${name}-${width}x${height}-end`);
    }
    assert.deepEqual(faults, [], `${name} at ${width}x${height}`);
  }
  await resizeView(app, ...SIZES[0]);
}

/** A check for `atBothSizes`: the page's controls matching `selector` that the shell's success toast covers. */
export const coveredByToast = (selector) => (app) => app.driver.executeScript(`
  const toast = document.querySelector(".app-global-toast").getBoundingClientRect();
  const out = [];
  for (const b of document.querySelectorAll(arguments[0])) {
    const r = b.getBoundingClientRect();
    if (r.width > 0 && r.left < toast.right && toast.left < r.right && r.top < toast.bottom && toast.top < r.bottom) out.push(b.textContent.trim() || b.id);
  }
  return out;`, selector);

/**
 * Script helpers for measuring in the page: `seen(e)`, an element's rect as
 * far as it can be seen (cut by every box that clips it and by the window;
 * null when nothing shows); `box(e)`; `meets(a, b)`; `textBoxes(e)`, its
 * text's line boxes; `name(e)`.
 */
export const SEEN = `
  const seen = (e) => {
    let [l, t, r, b] = (({ left, top, right, bottom }) => [left, top, right, bottom])(e.getBoundingClientRect());
    if (r - l < 1 || b - t < 1) return null;
    for (let p = e.parentElement; p; p = p.parentElement) {
      const s = getComputedStyle(p);
      if (s.overflowX === "visible" && s.overflowY === "visible") continue;
      const q = p.getBoundingClientRect();
      const top = q.top + p.clientTop, left = q.left + p.clientLeft;
      l = Math.max(l, left); t = Math.max(t, top); r = Math.min(r, left + p.clientWidth); b = Math.min(b, top + p.clientHeight);
    }
    l = Math.max(l, 0); t = Math.max(t, 0); r = Math.min(r, innerWidth); b = Math.min(b, innerHeight);
    return r - l >= 1 && b - t >= 1 ? [l, t, r, b] : null;
  };
  const rectOf = (r) => [r.left, r.top, r.right, r.bottom];
  const box = (e) => rectOf(e.getBoundingClientRect());
  const meets = (a, b) => a[0] < b[2] - 0.5 && b[0] < a[2] - 0.5 && a[1] < b[3] - 0.5 && b[1] < a[3] - 0.5;
  const textBoxes = (e) => { const range = document.createRange(); range.selectNodeContents(e); return [...range.getClientRects()].filter((r) => r.width > 0).map(rectOf); };
  const name = (e) => e.getAttribute("aria-label") || e.textContent.trim().slice(0, 40) || e.id || e.tagName;
`;

/** The page's controls, as far as they show, that a shown notice matching `selector` covers. */
const controlsUnder = (selector, none) => (app) => app.driver.executeScript(`${SEEN}
  const notices = [...document.querySelectorAll(arguments[0])].map(seen).filter(Boolean);
  if (notices.length === 0) return [arguments[1]];
  const out = [];
  for (const c of document.querySelectorAll("button, input, textarea, select, a[href], [role=tab], [tabindex='0']")) {
    if (c.closest(".notice, .toast-banner")) continue;
    const shown = seen(c);
    if (shown && notices.some((t) => meets(t, shown))) out.push(name(c));
  }
  return out;`, selector, none);

/** A check for `atBothSizes`: the page's controls, as far as they show, that a shown page toast covers. */
export const controlsUnderToasts = controlsUnder(".notice--toast, .toast-banner, .debt-print-toast", "no toast");

/** The same for a shown error notice (its own close button apart). */
export const controlsUnderErrors = controlsUnder(".notice--error", "no error");

/** On the Products page and its dialogs: anything clipped, outside the window or drawn outside the page's font. */
export const productsProblems = (app) => app.driver.executeScript(`
  const out = [];
  const vw = window.innerWidth;
  if (document.documentElement.scrollWidth > vw) out.push("page wider than window");
  const boxes = ".products-page button, .products-page h2, .products-page h3, .products-page label > span, .products-page strong,"
    + ".products-page .product-card, .products-page .products-panel, .product-dialog, .product-dialog button, .product-dialog h2";
  for (const el of document.querySelectorAll(boxes)) {
    const r = el.getBoundingClientRect();
    if (r.width === 0) continue;
    if (r.right > vw + 0.5 || r.left < -0.5) out.push("outside: " + el.className + " " + el.textContent);
    const style = getComputedStyle(el);
    if (el.scrollWidth > el.clientWidth + 1 && style.textOverflow !== "ellipsis" && style.overflow !== "visible")
      out.push("overflow: " + el.className + " " + el.textContent);
    if (!/Be Vietnam Pro/.test(style.fontFamily)) out.push("font: " + el.className + " " + style.fontFamily);
  }
  // A button whose text does not fit its box.
  for (const el of document.querySelectorAll(".products-page button, .product-dialog button")) {
    if (el.getBoundingClientRect().width > 0 && el.scrollWidth > el.clientWidth + 1) out.push("button text clipped: " + el.textContent);
  }
  const dialog = document.querySelector(".product-dialog");
  if (dialog) {
    const r = dialog.getBoundingClientRect();
    if (r.top < 0 || r.bottom > window.innerHeight + 0.5) out.push("dialog outside the window");
  }
  return out;`);

// ---- Pages shared by several files ----

/** Goes to the products page afresh (the shell mounts it anew) and waits for its cards. */
export async function openProducts(app) {
  await chord(app, [Key.CONTROL], "5");
  await waitForText(app, ".page-heading h1", "Hôm nay");
  await chord(app, [Key.CONTROL], "2");
  await waitForText(app, ".page-heading h1", "Hàng hóa");
  await app.driver.wait(() => app.driver.executeScript("return document.querySelectorAll('.product-card').length > 0"), 5000);
}

// ---- Prints ----

/** The PDFs printed so far, oldest first. */
export function printedFiles(dataHome) {
  const folder = printsDir(dataHome);
  if (!fs.existsSync(folder)) return [];
  return fs.readdirSync(folder).filter((f) => f.endsWith(".pdf")).sort().map((f) => path.join(folder, f));
}

/**
 * Waits for a PDF printed after the `before` first ones and for the print to
 * end; answers its path. The file shows before the print is over, and
 * while a print runs the window is laid out for the paper: a click then
 * finds nothing of the page where it was drawn.
 */
export async function nextPrint(app, dataHome, before, timeout = 8000) {
  const file = await waitFor(() => {
    const files = printedFiles(dataHome);
    return files.length > before ? files[files.length - 1] : null;
  }, timeout, "a printed PDF");
  await waitFor(() => app.driver.executeScript(
    "return !document.documentElement.hasAttribute('data-printing-area') && !document.documentElement.hasAttribute('data-printing-page')"),
  timeout, "the print to end");
  return file;
}

/** Pages and page size of a PDF, in mm and in points. */
export function pdfPages(file) {
  const info = execFileSync("pdfinfo", [file]).toString();
  const pages = Number(info.match(/Pages:\s+(\d+)/)[1]);
  const [, w, h] = info.match(/Page size:\s+([\d.]+) x ([\d.]+) pts/);
  return { pages, widthPt: Number(w), heightPt: Number(h), widthMm: (Number(w) * 25.4) / 72, heightMm: (Number(h) * 25.4) / 72 };
}

/** The words of a PDF laid out as printed. */
export const pdfText = (file) => execFileSync("pdftotext", ["-layout", file, "-"]).toString();

/** Renders the first page (or every page) to PNGs among the artifacts; answers the first page's path. */
export function renderPdf(file, name, { dpi = 254, allPages = false } = {}) {
  fs.mkdirSync(artifactsDir, { recursive: true });
  const base = path.join(artifactsDir, name);
  execFileSync("pdftoppm", ["-png", "-r", String(dpi), ...(allPages ? [] : ["-f", "1", "-l", "1", "-singlefile"]), file, base]);
  return allPages ? `${base}-1.png` : `${base}.png`;
}

// ---- The update programs against a loopback HTTPS server ----

const oldProgram = path.join(buildDir, "velm-e2e-update");
export const newProgram = path.join(buildDir, "velm-e2e-update-next");
export const nextVersion = () =>
  JSON.parse(fs.readFileSync(path.join(buildDir, "velm-e2e-update-next.version.json"), "utf8")).version;

/** The update's signing keys, the server's certificate and its CA, made into `keys`. */
export const makeTestKeys = (keys) => execFileSync(path.join(root, "tests/update/make-test-keys.sh"), [keys]);

/** A release of the newer program signed with `key`, made into `out`, that downloads from `url`. */
export function makeRelease({ key, url, out, level }) {
  execFileSync(path.join(root, "tools/make-release.sh"), ["-e", newProgram, "-v", nextVersion(), "-k", key,
    "-u", url, "-o", out, "-n", "Bản thử nghiệm", ...(level ? ["-l", level] : [])], { stdio: "ignore" });
}

/** openssl's HTTPS server serving `site` on `accept` ("127.0.0.1:0": a free port); answers { child, port }. */
export function startUpdateServer(site, keys, accept = "127.0.0.1:0") {
  return new Promise((resolve, reject) => {
    const child = spawn("stdbuf", ["-oL", "openssl", "s_server", "-accept", accept, "-WWW",
      "-cert", path.join(keys, "server.pem"), "-key", path.join(keys, "server.key")], { cwd: site, stdio: ["ignore", "pipe", "ignore"] });
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      // "ACCEPT 127.0.0.1:<port>" for port 0, a bare "ACCEPT" for a given port.
      const found = /ACCEPT(?: 127\.0\.0\.1:(\d+))?\n/.exec(out);
      if (found) resolve({ child, port: Number(found[1] ?? accept.split(":")[1]) });
    });
    child.on("exit", (code) => reject(new Error(`openssl s_server exited with ${code}: ${out}`)));
  });
}

export async function stopUpdateServer(server) {
  if (!server || server.child.exitCode !== null || server.child.signalCode !== null) return;
  const exited = new Promise((r) => server.child.once("exit", r));
  server.child.kill();
  await exited;
}

/**
 * The older test program copied into `work`/install (the update replaces
 * that file), started on the data folder `work`/home with its updater
 * pointed at the server on `port` and trusting the keys in `keys`.
 */
export async function startInstalledProgram(work, keys, port) {
  fs.mkdirSync(path.join(work, "home"));
  fs.mkdirSync(path.join(work, "install"));
  fs.copyFileSync(oldProgram, path.join(work, "install", "velm"));
  fs.chmodSync(path.join(work, "install", "velm"), 0o755);
  return startProgram({
    dataHome: path.join(work, "home"),
    env: {
      VELM_BIN: path.join(work, "install", "velm"),
      VELM_TEST_UPDATE_ENDPOINT: `https://127.0.0.1:${port}/r/releases/latest.json`,
      VELM_TEST_UPDATE_PUBKEY: fs.readFileSync(path.join(keys, "minisign.pub")).toString("base64"),
      VELM_TEST_UPDATE_CA: path.join(keys, "ca.pem"),
    },
  });
}

/** Waits until the update journal says the update succeeded; answers the journal. */
export function waitForSuccessfulJournal(dataHome, timeout) {
  const file = path.join(dataDir(dataHome), "updates", "update-journal.json");
  const body = () => (fs.existsSync(file) ? fs.readFileSync(file, "utf8") : "");
  return waitFor(() => {
    const read = body();
    const parsed = read ? JSON.parse(read) : null;
    return parsed?.phase === "successful" ? parsed : null;
  }, timeout, () => `the journal to become successful; it holds: ${body() || "nothing"}`);
}
