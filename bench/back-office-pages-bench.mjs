// Times the Purchases and Debts pages in the real window under Xvfb with
// 50,000 products and 5,000 customer accounts. The switch and the hits run
// from the key press (seen in the capture phase) to the first DOM change
// after which the page shows its result; a keystroke runs from its handling
// until the page is ready for the next key (the first task after the next
// frame), through X and WebDriver, beside a plain input in the same window.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startProgram } from "../tests/e2e/harness.mjs";
import { chord, waitFor } from "../tests/e2e/support.mjs";
import { installProbe, keystrokes, loadLine, report, reportKeystrokes, seedProducts } from "./page-bench-support.mjs";

// WebDriver key codes (the selenium package lives under tests/e2e).
const Key = { CONTROL: "\uE009", BACK_SPACE: "\uE003" };
const PRODUCTS = 50_000;
const ACCOUNTS = 5_000;
const RUNS = 7;

function seed(dataHome) {
  seedProducts(dataHome, { count: PRODUCTS, name: "Hàng nhập thử", code: "HNT", barcodePrefix: "88", stock: 100, extraSql: `
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ACCOUNTS})
    INSERT INTO debtors(name, normalized_name, phone, balance)
    SELECT 'Khách thử ' || printf('%04d', i), 'khach thu ' || printf('%04d', i), '09' || printf('%08d', i), 1000 * i FROM n;` });
}

/**
 * From the next press of `key` to the first change of the page after which
 * the named check holds (the page's policy allows no code built from text).
 */
async function timeKey(app, key, check, value, send) {
  await app.driver.executeScript(`
    const [key, check, value] = arguments;
    const checks = {
      purchasesReady: () => document.querySelector(".purchases-page")?.getAttribute("aria-busy") === "false",
      purchaseHits: () => document.getElementById("purchase-product-search")?.value === value
        && [...document.querySelectorAll(".purchase-hit strong")].every((e) => e.textContent.toLowerCase().includes(value)),
      debtField: () => document.getElementById("debt-account-search")?.value === value,
      purchaseField: () => document.getElementById("purchase-product-search")?.value === value,
      purchasesShown: () => !!document.getElementById("purchase-product-search"),
    };
    const done = checks[check];
    const probe = window.__benchProbe = { start: 0, end: 0 };
    window.addEventListener("keydown", function onKey(event) {
      if (event.key !== key) return;
      probe.start = performance.now();
      window.removeEventListener("keydown", onKey, true);
    }, true);
    // A field's value is no DOM change: look at every change and every frame.
    const look = () => {
      if (probe.start && !probe.end && done()) probe.end = performance.now();
    };
    const watcher = new MutationObserver(look);
    watcher.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    const frame = () => { look(); if (probe.end) watcher.disconnect(); else requestAnimationFrame(frame); };
    requestAnimationFrame(frame);`,
    key, check, value);
  await send();
  const probe = await waitFor(() => app.driver.executeScript("return window.__benchProbe.end ? window.__benchProbe : null"), 10000, key);
  return probe.end - probe.start;
}


const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "velm-back-office-bench-"));
seed(dataHome);
const app = await startProgram({ dataHome });
try {
  const pageReady = (selector) => waitFor(() => app.driver.executeScript(`return !!document.querySelector(${JSON.stringify(selector)})`), 20000, selector);
  await chord(app, [Key.CONTROL], "4");
  await pageReady(".debt-account");

  const shown = [];
  const loaded = [];
  for (let i = 0; i < RUNS; i++) {
    for (const [check, into] of [["purchasesShown", shown], ["purchasesReady", loaded]]) {
      await chord(app, [Key.CONTROL], "4");
      await pageReady(".debts-page");
      await new Promise((r) => setTimeout(r, 300));
      into.push(await timeKey(app, "3", check, "", () => chord(app, [Key.CONTROL], "3")));
      await pageReady('.purchases-page[aria-busy="false"]');
    }
  }
  report("Purchases page shown and typing after switching to it", shown, 300);
  report("Purchases page with its 50,000 products loaded (the list command through the bridge)", loaded, 300);

  console.log(loadLine());
  await installProbe(app);
  const purchaseKeys = [];
  for (let i = 0; i < RUNS; i++) {
    await app.driver.executeScript("const f = document.getElementById('purchase-product-search'); f.focus(); f.select();");
    await app.driver.actions().sendKeys("thử 1").perform();
    await pageReady(".purchase-hit");
    const digit = String(i + 2);
    purchaseKeys.push(await timeKey(app, digit, "purchaseHits", `thử 1${digit}`, () => app.driver.actions().sendKeys(digit).perform()));
    await app.driver.actions().sendKeys(Key.BACK_SPACE).perform();
    await new Promise((r) => setTimeout(r, 200));
  }
  report("Purchases search key stroke to its hits (50,000 products scanned)", purchaseKeys, 16);
  for (const via of ["x", "webdriver"]) {
    reportKeystrokes("the Purchases product search, 50,000 products", via,
      await keystrokes(app, { id: "purchase-product-search", via, keys: ["2", "Backspace"] }));
  }

  // The list loads 180 ms after a key; wait until that load has drawn its rows.
  const listSettled = async () => {
    await new Promise((r) => setTimeout(r, 300));
    await waitFor(() => app.driver.executeScript("return !document.querySelector('.debt-list-state[role=status]') && !!document.querySelector('.debt-account')"), 30000, "the list");
    await new Promise((r) => setTimeout(r, 300));
  };
  await chord(app, [Key.CONTROL], "4");
  await pageReady(".debt-account");
  await app.driver.executeScript("const f = document.getElementById('debt-account-search'); f.focus(); f.select();");
  await app.driver.actions().sendKeys("k").perform();
  await listSettled();
  for (const via of ["x", "webdriver"]) {
    reportKeystrokes("the Debts account search, 5,000 accounts", via,
      await keystrokes(app, { id: "debt-account-search", via, keys: ["h", "Backspace"], gap: 2000 }));
    await listSettled();
  }
} finally {
  await app.stop();
  fs.rmSync(dataHome, { recursive: true, force: true });
}
