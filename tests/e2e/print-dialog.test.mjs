// The system print dialog as a shop meets it: the program started without
// --automation (no driver: only then is the real dialog shown), a CUPS
// scheduler of the test's own with cups-pdf queues, real X keys. A barcode
// scanner's burst while the receipt's dialog is open never reaches it and
// lands in the cart once it closes; the receipt's dialog opens on the
// receipt printer of the settings, the voucher's on the default printer, each
// on its own paper. Each test starts its own program and scheduler.
//
// Without the driver the page cannot be asked what it shows: the tests wait
// on what they can see from outside, the dialog's window (X), the jobs
// (lpstat) and the rows (sqlite3).
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { artifactsDir, buildDir, groupEnded, programPath, startXvfb } from "./harness.mjs";
import { freshDataHome, query, removeFolder, velmCmd, waitFor } from "./support.mjs";
import { cupsSkip, startCups } from "./cups.mjs";

const RECEIPT_PRINTER = "Máy in nhiệt quầy thu ngân";
const WINDOW_TITLE = "VELM Compact";
// The first-run catalogue's water and instant noodles.
const WATER = "8935049501555";
const NOODLES = "8934567890123";

const productId = (dataHome, barcode) => query(dataHome, `SELECT id FROM products WHERE barcode = '${barcode}'`)[0].id;

/** A customer's debt book with a payment, for the Debts page to print its voucher. */
function seedPayment(dataHome) {
  const [account] = velmCmd(dataHome, [["debt_account_create", { input: { partyKind: "customer", name: "Chị Lan", phone: "", note: "" } }]]);
  velmCmd(dataHome, [
    ["debt_transaction_record", { input: { partyKind: "customer", accountId: account.id, operation: "add_debt", amount: 120000, note: "" } }],
    ["debt_transaction_record", { input: { partyKind: "customer", accountId: account.id, operation: "payment", amount: 20000, note: "" } }],
  ]);
}

/** A data folder with one sale of today (for the history to print) and the receipt printer's name set. */
function seedShop() {
  const { dataHome } = freshDataHome("velm-print-dialog-");
  const noodles = productId(dataHome, NOODLES);
  velmCmd(dataHome, [
    ["sale_checkout", { input: { draftId: null, customerName: "", customerPhone: "", note: "", paymentMethod: "cash", cashReceived: 4000,
      items: [{ productId: noodles, quantity: 1, unitPrice: 4000 }] } }],
    ["settings_printer_update", { input: { printerName: RECEIPT_PRINTER, paperSize: "80" } }],
  ]);
  return dataHome;
}

/** build/velm alone, without --automation, in its own X server; the main window found. */
async function startBareProgram(dataHome, env) {
  const xvfb = await startXvfb();
  const xenv = { ...process.env, DISPLAY: xvfb.display };
  const child = spawn(programPath, [], {
    env: {
      ...process.env, ...env, DISPLAY: xvfb.display,
      XDG_DATA_HOME: path.join(dataHome, "data"), XDG_CACHE_HOME: path.join(dataHome, "cache"), XDG_CONFIG_HOME: path.join(dataHome, "config"),
      WEBKIT_DISABLE_DMABUF_RENDERER: "1",
    },
    stdio: ["ignore", "ignore", "pipe"],
    detached: true,
  });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const windows = () => {
    try {
      return execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(child.pid)], { env: xenv, encoding: "utf8" })
        .trim().split("\n").filter(Boolean);
    } catch {
      return [];  // none yet
    }
  };
  const named = (id) => {
    try {
      return execFileSync("xdotool", ["getwindowname", id], { env: xenv, encoding: "utf8" }).trim();
    } catch {
      return "";  // gone meanwhile
    }
  };
  // The main window by its title: the program may show another window for a moment as it starts.
  // Generous: on a loaded machine a start can take many seconds, and nothing else waits here.
  const main = await waitFor(async () => windows().find((id) => named(id) === WINDOW_TITLE), 60000,
    () => `the program's window (${stderr.slice(-300)})`);
  const xdotool = (...args) => execFileSync("xdotool", args, { env: xenv, timeout: 20000 });
  return {
    dataHome,
    main,
    /** The print dialog's window, or null: any window of the program but the main one. */
    dialog: () => windows().find((id) => id !== main) ?? null,
    /** Keys as a person presses them, 40 ms apart, into `window`. */
    keys: (window, ...keys) => xdotool("windowfocus", "--sync", window, "key", "--clearmodifiers", "--delay", "40", ...keys),
    /** A person typing a text, `delay` ms a key. */
    type: (window, text, delay) => xdotool("windowfocus", "--sync", window, "type", "--delay", String(delay), text),
    /** A scanner: the code and its Enter in one burst (velm-e2e-xburst). */
    scan: (window, code) => {
      // The whole burst in one write, as a scanner's keys reach a real X
      // server: typed key by key, a loaded X server stretches it into a
      // person's rhythm, which the filter rightly lets through.
      xdotool("windowfocus", "--sync", window);
      execFileSync(path.join(buildDir, "velm-e2e-xburst"), [code, "Return"], { env: xenv, timeout: 20000 });
    },
    resize: (width, height) => xdotool("windowsize", "--sync", main, String(width), String(height)),
    /** An X capture of the whole screen, dialogs included. */
    capture(name) {
      fs.mkdirSync(artifactsDir, { recursive: true });
      execFileSync("import", ["-window", "root", path.join(artifactsDir, `${name}.png`)], { env: xenv });
    },
    async stop() {
      try { process.kill(-child.pid, "SIGTERM"); } catch { /* gone */ }
      await groupEnded(child.pid);
      await xvfb.stop();
    },
  };
}

/**
 * Presses `keys` (a shortcut that prints) until the dialog shows. The page
 * acts on them only once it has loaded what it prints, which only the page
 * knows; a press that comes too early does nothing, and one that comes while
 * a dialog is already on its way is refused by the program.
 */
async function openDialog(app, ...keys) {
  let dialog = null;
  await waitFor(async () => {
    app.keys(app.main, ...keys);
    const shown = Date.now();
    while (!(dialog = app.dialog()) && Date.now() - shown < 3000) await new Promise((r) => setTimeout(r, 50));
    return dialog !== null;
  }, 40000, "the print dialog");
  return dialog;
}

/** A person's Enter on the dialog's "Print", pressed until the dialog takes it (its printers listed); answers the new job. */
async function printFromDialog(app, cups, dialog) {
  const before = cups.jobs().length;
  await waitFor(async () => {
    if (app.dialog() === dialog) app.keys(dialog, "Return");
    const shown = Date.now();
    while (app.dialog() === dialog && Date.now() - shown < 3000) await new Promise((r) => setTimeout(r, 50));
    return app.dialog() === null;
  }, 30000, "the dialog to print");
  let jobs = [];
  await waitFor(async () => (jobs = cups.jobs()).length > before && jobs.at(-1).state === "completed", 15000,
    () => `the printed job to complete: ${JSON.stringify(jobs)}`);
  assert.equal(jobs.length, before + 1, JSON.stringify(jobs));
  return jobs.at(-1);
}

const cartRows = (dataHome) => query(dataHome, "SELECT p.barcode, i.quantity FROM sale_draft_items i JOIN products p ON p.id = i.product_id ORDER BY p.barcode");

describe("the system print dialog", () => {
  let cups;
  let app;
  let dataHome;
  before(async () => {
    cups = await startCups();
  });
  // A test that failed halfway leaves its program running: stopped here, or
  // the next test's start would lose it and the file would never end.
  afterEach(async () => {
    await app?.stop();
    app = null;
  });
  after(async () => {
    await cups?.stop();
    removeFolder(dataHome);
  });

  test("a scan while the receipt's dialog is open prints nothing and lands in the cart once it closes", { timeout: 120000 }, async (t) => {
    if (!cups) return t.skip(cupsSkip);
    cups.addQueue("Thermal80", { description: "Máy in nhiệt", pageSize: "Custom.80x297mm", isDefault: true });
    dataHome = seedShop();
    app = await startBareProgram(dataHome, cups.env);
    // The history (F3) selects today's sale; Ctrl+P prints its receipt again.
    const detailsRead = () => cups.requests("GET /printers/Thermal80.ppd");
    const before = detailsRead();
    const dialog = await openDialog(app, "F3", "ctrl+p");
    // Ready to print: an Enter that reached it now would press "Print". It
    // asks for the printer's details, then for the list again every moment.
    await waitFor(async () => detailsRead() > before, 15000, "the dialog to read the printer's details");
    const polls = cups.requests("CUPS-Get-Printers");
    await waitFor(async () => cups.requests("CUPS-Get-Printers") >= polls + 2, 15000, "the dialog to ask for its printers again");
    app.capture("print-dialog-receipt-1366x820");
    app.scan(dialog, WATER);
    // A person closes the dialog: its Esc is the cashier's, not the scanner's.
    app.keys(dialog, "Escape");
    await waitFor(async () => app.dialog() === null, 10000, "the dialog to close");
    await waitFor(async () => cartRows(dataHome).length > 0, 10000, () => {
      app.capture("print-dialog-scan-missing");
      return `the scanned water in the open order (jobs: ${JSON.stringify(cups.jobs())})`;
    });
    assert.deepEqual(cartRows(dataHome), [{ barcode: WATER, quantity: 1 }]);
    assert.deepEqual(cups.jobs(), [], "a job was printed");
    app.keys(app.main, "Escape");
    app.capture("print-dialog-after-scan");
    await app.stop();
    app = null;
  });

  /** The office's A4 printer as the default and the counter's 80 mm one named in the settings, a fresh shop. */
  async function startWithTwoQueues() {
    cups.addQueue("OfficeA4", { description: "Máy in văn phòng", isDefault: true });
    cups.addQueue("Quay80", { description: RECEIPT_PRINTER, pageSize: "Custom.80x297mm" });
    removeFolder(dataHome);
    dataHome = seedShop();
    seedPayment(dataHome);
    app = await startBareProgram(dataHome, cups.env);
  }

  test("the receipt's dialog opens on the settings' receipt printer, the voucher's on the default, on A5", { timeout: 150000 }, async (t) => {
    if (!cups) return t.skip(cupsSkip);
    await startWithTwoQueues();
    const receiptDialog = await openDialog(app, "F3", "ctrl+p");
    const receipt = await printFromDialog(app, cups, receiptDialog);
    assert.equal(receipt.queue, "Quay80");
    assert.match(cups.jobAttribute(receipt.id, "PageSize"), /^Custom\.226\.\d+x/, "the receipt's own 80 mm paper");

    app.resize(1024, 768);
    const voucherDialog = await openDialog(app, "ctrl+4", "ctrl+p");
    app.capture("print-dialog-voucher-1024x768");
    const voucher = await printFromDialog(app, cups, voucherDialog);
    assert.equal(voucher.queue, "OfficeA4");
    assert.equal(cups.jobAttribute(voucher.id, "PageSize"), "A5", "the printer's own A5 sheet");
    await app.stop();
    app = null;
  });

  test("a person's keys reach the dialog as typed, and the printer chosen there is the next dialog's", { timeout: 150000 }, async (t) => {
    if (!cups) return t.skip(cupsSkip);
    await startWithTwoQueues();
    // The dialog has listed its printers once it reads the details of the one it opened on.
    const detailsRead = () => cups.requests("GET /printers/OfficeA4.ppd");
    const before = detailsRead();
    const printedBefore = cups.jobs().length;
    const dialog = await openDialog(app, "ctrl+4", "ctrl+p");
    await waitFor(async () => detailsRead() > before, 15000, "the dialog to read the default printer's details");
    // Tab into the printer list, "Quay" at a person's 60 ms a key picks Quay80 by type-ahead, Enter prints.
    app.keys(dialog, "Tab");
    app.type(dialog, "Quay", 60);
    app.keys(dialog, "Return");
    await waitFor(async () => app.dialog() === null, 10000, "the dialog to print");
    let jobs = [];
    await waitFor(async () => (jobs = cups.jobs()).length > printedBefore && jobs.at(-1).state === "completed", 15000,
      () => `the job: ${JSON.stringify(jobs)}`);
    assert.deepEqual(jobs.slice(printedBefore).map((job) => job.queue), ["Quay80"]);
    // The voucher's paper remembers it for the rest of the run.
    const again = await openDialog(app, "ctrl+p");
    const next = await printFromDialog(app, cups, again);
    assert.equal(next.queue, "Quay80");
  });
});
