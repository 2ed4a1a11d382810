// The counter with a Vietnamese input method on, as shops keep it all day:
// ibus with Unikey (Telex), its daemon started here on a private bus address
// and the program's GTK taking its keys from it, real X keys, the rows read
// back. Under the input method a key arrives as "Unidentified" (keyCode 229)
// and its text as a composition: digits too, and K. One chained scenario:
// each test goes on from the order the test before left.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { blur, count, freshDataHome, productInput, query, removeFolder, startSales, waitFor, waitForFocus, waitForText } from "./support.mjs";
import { closeDialogs, xkey, xscan, xtype } from "./xkeys.mjs";

const CANDY = "2000000000017";

const has = (program) => {
  try {
    execFileSync("sh", ["-c", `command -v ${program}`], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
};
const unikeyEngine = "/usr/libexec/ibus-engine-unikey";

/**
 * An ibus daemon of this test's own: its bus at a private address, its
 * configuration and cache in a folder of its own, no panel. It quits when
 * its parent dies, so this process stays its parent; the engine is set once
 * the bus answers. Gives null and the reason when it cannot start.
 */
async function startInputMethod() {
  if (!has("ibus-daemon") || !has("ibus") || !fs.existsSync(unikeyEngine)) return { reason: "ibus or ibus-unikey is not installed" };
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "velm-ibus-"));
  const address = `unix:path=${path.join(home, "bus")}`;
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, "config"), XDG_CACHE_HOME: path.join(home, "cache"), IBUS_ADDRESS: address };
  delete env.DISPLAY;
  let log = "";
  const daemon = spawn("ibus-daemon", ["--single", "--panel=disable", "--config=disable", "--emoji-extension=disable", `--address=${address}`], {
    env,
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
  });
  daemon.stdout.on("data", (d) => (log += d));
  daemon.stderr.on("data", (d) => (log += d));
  const stop = async () => {
    if (daemon.exitCode === null) {
      const ended = new Promise((resolve) => daemon.once("exit", resolve));
      try {
        process.kill(-daemon.pid, "SIGTERM");
      } catch {
        // already gone
      }
      await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, 3000))]);
    }
    fs.rmSync(home, { recursive: true, force: true });
  };
  const engine = () => {
    try {
      return execFileSync("ibus", ["engine"], { env, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
    } catch {
      return "";
    }
  };
  const deadline = Date.now() + 20000;
  while (Date.now() < deadline && daemon.exitCode === null) {
    // Without a display setxkbmap fails, which the command reports; the engine is set all the same.
    try {
      execFileSync("ibus", ["engine", "Unikey"], { env, stdio: "ignore" });
    } catch {
      // not up yet, or only setxkbmap
    }
    if (engine() === "Unikey") return { address, stop };
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  await stop();
  return { reason: `ibus did not start: ${log.trim().split("\n").slice(-3).join(" / ") || "no output"}` };
}

const inputMethod = await startInputMethod();

describe("the counter with ibus and Unikey (Telex) on", { skip: inputMethod.reason ?? false }, () => {
  let app;
  let dataHome;
  let candyId;
  before(async () => {
    const seeded = freshDataHome("velm-ime-", [["product_create", productInput("Kẹo gừng", { barcode: CANDY, price: 22000, stock: 49 })]]);
    dataHome = seeded.dataHome;
    candyId = seeded.answers[0].id;
    app = await startSales({ dataHome, env: { GTK_IM_MODULE: "ibus", IBUS_ADDRESS: inputMethod.address } });
  });
  afterEach(() => closeDialogs(app));
  after(async () => {
    await app?.stop();
    await inputMethod.stop?.();
    removeFolder(dataHome);
  });

  const fieldValue = (id) => app.driver.executeScript("return document.getElementById(arguments[0])?.value ?? null", id);
  const fieldError = (id) =>
    app.driver.executeScript("return document.getElementById(arguments[0])?.closest('.numeric-input')?.querySelector('.numeric-input__error')?.textContent ?? null", id);
  const draft = () => query(dataHome, "SELECT customer_name AS name, cash_received AS cash FROM sale_drafts")[0] ?? {};
  const draftLine = () => query(dataHome, `SELECT quantity, unit_price AS price FROM sale_draft_items WHERE product_id = ${candyId}`)[0];
  /** The field by script, then its text selected as its focus does: what follows replaces it. */
  async function into(id) {
    await app.driver.executeScript("document.getElementById(arguments[0]).focus()", id);
    await waitForFocus(app, id);
    await waitFor(() => app.driver.executeScript("const f = document.activeElement; return f.selectionStart === 0 && f.selectionEnd === f.value.length"), 3000, "the text selected");
  }

  test("a scan through the input method adds its line, which is stored", async () => {
    await blur(app);
    xkey(app, "F2");
    await waitForFocus(app, "sales-product-search");
    xscan(app, CANDY, 8);
    await waitFor(async () => draftLine()?.quantity === 1, 5000, "the line stored");
  });

  test("“50k” in “Tiền khách đưa” gives 50.000, shown and stored", async () => {
    await into("sales-cash-received");
    xtype(app, "50k", 60);
    await waitFor(async () => draft().cash === 50000, 5000, "the cash stored");
    assert.equal(await fieldError("sales-cash-received"), null);
    // Tab ends the composition: the field shows the amount as it reads.
    xkey(app, "Tab");
    await waitFor(async () => (await fieldValue("sales-cash-received")) === "50.000", 3000, "50.000 shown");
  });

  test("digits past a group are neither lost nor doubled: 1234567 is 1.234.567", async () => {
    await into("sales-cash-received");
    xtype(app, "1234567", 60);
    xkey(app, "Tab");
    await waitFor(async () => (await fieldValue("sales-cash-received")) === "1.234.567", 3000, "1.234.567 shown");
    await waitFor(async () => draft().cash === 1234567, 5000, "the cash stored");
  });

  test("a Vietnamese name typed in Telex arrives whole: “Nguyeenx Vawn An” is “Nguyễn Văn An”", async () => {
    await into("sales-customer-name");
    xtype(app, "Nguyeenx Vawn An", 60);
    xkey(app, "Tab");
    await waitFor(async () => (await fieldValue("sales-customer-name")) === "Nguyễn Văn An", 3000, "the name shown");
    await waitFor(async () => draft().name === "Nguyễn Văn An", 5000, "the name stored");
  });

  test("a line's price typed “25k” after F5 is 25.000", async () => {
    await blur(app);
    xkey(app, "F5");
    await waitForFocus(app, `sale-price-${candyId}`);
    await waitFor(() => app.driver.executeScript("const f = document.activeElement; return f.selectionEnd === f.value.length && f.selectionStart === 0"), 3000, "the price selected");
    xtype(app, "25k", 60);
    await waitFor(async () => draftLine()?.price === 25000, 5000, "the price stored");
    // Enter ends the composition and then leaves the line; the price confirmation asks about 25.000.
    xkey(app, "Return");
    await waitForText(app, '[role="alertdialog"] p, [role="dialog"] p', "Kẹo gừng sẽ được bán với giá 25.000 đ thay vì 22.000 đ trong đơn này.");
    xkey(app, "Escape");
    await waitFor(async () => draftLine()?.price === 22000, 5000, "the old price kept");
  });

  test("F8, then “30k” and Enter while composing, sells at 30.000", async () => {
    await blur(app);
    xkey(app, "F8");
    await waitForFocus(app, "sales-review-cash");
    xtype(app, "30k", 60);
    // Enter arrives after the input method has let the text go: it completes at 30.000.
    xkey(app, "Return");
    await waitFor(async () => query(dataHome, "SELECT cash_received AS cash FROM sales_payments").length === 1, 5000, "the sale recorded");
    assert.deepEqual(query(dataHome, "SELECT cash_received AS cash, change_due AS change FROM sales_payments"), [{ cash: 30000, change: 8000 }]);
    assert.equal(await count(app, "#sales-payment-review"), 0);
  });
});
