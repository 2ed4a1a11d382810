// What the page benchmarks share: a catalogue seeded straight into the
// database, the program's processes, the median line each figure is
// reported as, and the timing of what the user waits for: a key from the
// moment it was sent until the page is ready for the next input, beside a
// plain input in the same window, through real X keys and WebDriver keys.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import { Key, databaseFile, velmCmd } from "../tests/e2e/support.mjs";
import { xWindowOf } from "../tests/e2e/xkeys.mjs";

/**
 * `count` active products named `${name} 00001`…, coded `${code}00001`…, with
 * barcodes `${barcodePrefix}00000000001`…; `extraSql` runs in the same call.
 */
export function seedProducts(dataHome, { count, name, code, barcodePrefix, stock, extraSql = "" }) {
  velmCmd(dataHome, [["units_list", {}]]);
  execFileSync("sqlite3", [databaseFile(dataHome), `
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
    INSERT INTO products(name, code, barcode, sale_price, latest_cost, stock, unit_name, low_stock, status, emoji)
    SELECT '${name} ' || printf('%05d', i), '${code}' || printf('%05d', i), '${barcodePrefix}' || printf('%011d', i),
           1000 + i, 500, ${stock}, 'Chai', 0, 'active', '📦' FROM n;${extraSql}`]);
}

/** One number from the database. */
export const sqlNumber = (dataHome, sql) =>
  Number(spawnSync("sqlite3", ["-readonly", databaseFile(dataHome), sql], { encoding: "utf8" }).stdout.trim());

/** `root` and every process below it (the program and its WebKit processes). */
export function descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone */ }
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

export const mean = (values) => values.reduce((sum, v) => sum + v, 0) / values.length;
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const loadLine = () => `load average ${fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`;

export const report = (name, values, limit) =>
  console.log(`${name}: median ${median(values).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (target < ${limit} ms)`);

// ---- What a key costs ----

/**
 * Installed once per program: every key press as the page sees it in the
 * capture phase (`sent`: its event time, when X or the driver made it), when
 * its handling began, when the next frame began (`frame`: its callbacks run
 * before it is laid out and painted) and when the first task after it ran;
 * `marks` records when a watched count changed and when the page was next
 * ready after it. The key's event time runs on another clock than the
 * page's: `offset` (see calibrate) turns one into the other.
 */
const PROBE = `
  if (!window.__bench) {
    const bench = window.__bench = { keys: [], marks: [], watch: null };
    const whenReady = (record) => requestAnimationFrame(() => {
      record.frame = performance.now();
      setTimeout(() => { record.ready = performance.now(); }, 0);
    });
    window.addEventListener("keydown", (event) => {
      const record = { key: event.key, sent: event.timeStamp, start: performance.now(), ready: 0, target: event.target?.id ?? "" };
      bench.keys.push(record);
      whenReady(record);
    }, true);
    new MutationObserver(() => {
      if (!bench.watch) return;
      const value = bench.watch();
      const last = bench.marks.at(-1);
      if (last && last.value === value) return;
      const record = { value, at: performance.now(), ready: 0 };
      bench.marks.push(record);
      whenReady(record);
    }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    const plain = document.createElement("input");
    plain.id = "bench-plain-input";
    plain.value = "abc";
    plain.setAttribute("aria-label", "bench");
    Object.assign(plain.style, { position: "fixed", left: "240px", bottom: "6px", width: "160px", zIndex: "9999" });
    document.body.appendChild(plain);
  }`;

/** Named counts a bench can watch (the page's policy allows no code made from text). */
const WATCHES = `{
  cartLines: () => document.querySelectorAll(".sales-cart-table tbody tr").length,
  counterShown: () => document.querySelectorAll(".sales-tab").length === 5 && !!document.getElementById("sales-product-search") ? 1 : 0,
}`;

export const installProbe = (app) => app.driver.executeScript(PROBE);

/** Clears the records; `watch` names what `marks` follow from now on. */
export const resetProbe = (app, watch = null) =>
  app.driver.executeScript(`${PROBE}; const watches = ${WATCHES}; window.__bench.keys = []; window.__bench.marks = [];
    window.__bench.watch = arguments[0] ? watches[arguments[0]] : null; if (window.__bench.watch) window.__bench.watch();`, watch);

export const probeRecords = (app) => app.driver.executeScript("return { keys: window.__bench.keys, marks: window.__bench.marks }");

/** The program's window under its X server, for xdotool. */
function xTarget(app) {
  return (app.__x ??= xWindowOf(app));
}

/** Runs xdotool against the program's window (which takes the input focus first). */
export function xdotool(app, ...args) {
  const x = xTarget(app);
  execFileSync("xdotool", ["windowfocus", "--sync", x.window, ...args], { env: x.env, timeout: 20000 });
}

/** xdotool's type waits about half its delay between two keys: this gives a scanner's 8 ms. */
export const SCANNER_DELAY = 14;

/** Scans each code in turn as a scanner does: its digits, then Enter, in one go. */
export const xScan = (app, ...codes) =>
  xdotool(app, ...codes.flatMap((code) => ["type", "--delay", String(SCANNER_DELAY), "--args", "1", code, "key", "Return"]));

const X_KEYS = { Backspace: "BackSpace", Enter: "Return" };
const DRIVER_KEYS = { Backspace: Key.BACK_SPACE, Enter: Key.ENTER };

/** Presses one key ("a", "Backspace", "Enter") through X or through WebDriver. */
export async function pressKey(app, via, key) {
  if (via === "x") {
    if (X_KEYS[key]) xdotool(app, "key", X_KEYS[key]);
    else xdotool(app, "type", "--delay", "0", key);
  } else {
    await app.driver.actions().sendKeys(DRIVER_KEYS[key] ?? key).perform();
  }
}

/**
 * Focuses a field with the caret at the end of its text: a focus by script
 * selects the whole text (and a money field selects it on a timer), and a
 * key would then replace it.
 */
async function focus(app, id) {
  await app.driver.executeScript("document.getElementById(arguments[0])?.focus()", id);
  await sleep(40);
  await app.driver.executeScript(`const field = document.getElementById(arguments[0]);
    field.setSelectionRange?.(field.value.length, field.value.length);`, id);
}

/**
 * Polls `check` in the page only after `first` ms, then every `every` ms: a
 * script run through the driver costs the page a frame (a whole repaint),
 * so none may run while what it reads is still being timed.
 */
export async function look(check, { first = 300, every = 200, timeout = 10000, what = "the page" } = {}) {
  await sleep(first);
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(every);
  }
}

/** The keys recorded so far, once every one of them has reached its ready time. */
async function settledKeys(app, count) {
  return look(async () => {
    const { keys } = await probeRecords(app);
    return keys.length >= count && keys.every((k) => k.ready > 0) ? keys : null;
  }, { first: 60, what: `${count} keys handled` });
}

/**
 * The offset from a key's event time to the page's clock, as the median of
 * single keys into the plain input (nothing queued before them).
 */
export async function calibrate(app, via, { presses = 7, gap = 120 } = {}) {
  const offsets = [];
  for (let i = 0; i < presses; i++) {
    await focus(app, "bench-plain-input");
    await resetProbe(app);
    await sleep(gap);
    await pressKey(app, via, i % 2 ? "Backspace" : "x");
    const [key] = await settledKeys(app, 1);
    offsets.push(key.start - key.sent);
  }
  return median(offsets);
}

/**
 * Rounds of keys per keystroke line (VELM_KEY_ROUNDS): the page's clock steps
 * by whole ms, so a difference of a fraction of a ms between the field and
 * the plain input shows only over many keys.
 */
const KEY_ROUNDS = Number(process.env.VELM_KEY_ROUNDS ?? 16);

/**
 * Keystrokes in the field `id` and, in turn, the same keys in the plain
 * input: from each key's handling until the first task after the next frame.
 * `keys` (a character and Backspace) is pressed `rounds` times at the end of
 * the field's text, which must not be empty, so that no key empties it; the
 * plain input holds the same text. Answers the per-key times of both.
 */
export async function keystrokes(app, { id, via, keys, rounds = KEY_ROUNDS, gap = 120 }) {
  const field = [];
  const plain = [];
  // The plain input holds the field's text: the edit of a longer text, and
  // of Vietnamese letters (from the font's second face), costs more in any page.
  await app.driver.executeScript(
    "document.getElementById('bench-plain-input').value = document.getElementById(arguments[0]).value", id);
  for (let round = 0; round < rounds; round++) {
    for (const key of keys) {
      for (const [target, into] of [[id, field], ["bench-plain-input", plain]]) {
        await focus(app, target);
        await resetProbe(app);
        // A script run through the driver costs the page a frame: none may run just before a timed key.
        await sleep(gap);
        await pressKey(app, via, key);
        const [record] = await settledKeys(app, 1);
        if (record.target !== target) throw new Error(`the key went to "${record.target}", not to ${target}`);
        into.push(record.ready - record.start);
      }
    }
  }
  return { field, plain };
}

/** One line per keystroke figure: the field, the plain input measured with it, their ratio. */
export function reportKeystrokes(label, via, { field, plain }) {
  const ours = median(field);
  const theirs = median(plain);
  // The page's clock steps by whole ms, so each median is a whole number; the
  // means average that step out over the keys (each lands anywhere in a ms).
  const fieldMean = mean(field);
  const plainMean = mean(plain);
  console.log(`keystroke, ${label} (${via === "x" ? "X keys" : "WebDriver keys"}): median ${ours.toFixed(1)} ms, max ${Math.max(...field).toFixed(1)} ms, ` +
    `plain input ${theirs.toFixed(1)} ms, ratio ${(ours / theirs).toFixed(2)} (${field.length} keys; ` +
    `means ${fieldMean.toFixed(1)} and ${plainMean.toFixed(1)} ms, ratio ${(fieldMean / plainMean).toFixed(2)})`);
}

/** The mark at which the watched count first reached `value`, with the page ready after it. */
export async function markReached(app, value, { first = 400, timeout = 10000 } = {}) {
  return look(async () => {
    const { marks } = await probeRecords(app);
    const mark = marks.find((m) => m.value === value);
    return mark && mark.ready > 0 ? mark : null;
  }, { first, timeout, what: `the watched count to reach ${value}` });
}
