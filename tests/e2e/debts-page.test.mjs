// The Debts page in the real window: the list called once per pause in
// typing, opening an account, the payment ceiling, a settling payment while
// settled accounts are hidden, added debt, the two-step adjustment, the
// printed A5 voucher and a payment recorded with the keyboard alone.
// One chained scenario on one book: each test goes on from the balances and
// the selection the ones before left.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { waitForToast } from "./harness.mjs";
import {
  activeId, atBothSizes, blur, chord, clickText, controlsUnderToasts, count, freshDataHome, mainWider, nextPrint, pdfPages, pdfText, press, printedFiles, query,
  removeFolder, renderPdf, startOnPage, text, texts, velmCmd, waitFor, waitForText,
} from "./support.mjs";

const CTRL = Key.CONTROL;
// The page's pause between the last change of keyword and the list call.
const LIST_DELAY_MS = 180;

const account = (name, phone = "") => ["debt_account_create", { input: { partyKind: "customer", name, phone, note: "" } }];
const addDebt = (accountId, amount) =>
  ["debt_transaction_record", { input: { partyKind: "customer", accountId, operation: "add_debt", amount, note: "" } }];

const rowNames = (app) => texts(app, ".debt-account .debt-account-text strong");
const selectedName = (app) => text(app, ".debt-account.is-selected .debt-account-text strong");
const dialogOpen = async (app) => (await count(app, "#debt-dialog")) === 1;
const balanceOf = (dataHome, name) => query(dataHome, `SELECT balance FROM debtors WHERE name = '${name}'`)[0]?.balance;

/** Selects a row by its name with a click. */
async function pick(app, name) {
  await clickText(app, ".debt-account", name);
  await waitFor(async () => (await selectedName(app)) === name, 3000, `${name} selected`);
}

async function waitForListIdle(app) {
  await waitFor(async () => (await count(app, ".debt-list-state[role=status]")) === 0, 5000, "the list loaded");
}

describe("debts page", () => {
  let app;
  let dataHome;
  before(async () => {
    const seeded = freshDataHome("velm-debts-", [account("Chị Lan", "0901234567"), account("Anh Minh"), account("Cô Ba")]);
    dataHome = seeded.dataHome;
    const [lan, minh, ba] = seeded.answers.map((a) => a.id);
    // Added in this order, the newest debt lists first among those that owe.
    velmCmd(dataHome, [addDebt(ba, 20000), addDebt(minh, 50000), addDebt(lan, 120500)]);
    app = await startOnPage(dataHome, "4", "debt-account-search");
    await waitForListIdle(app);
    // Count the list calls the page makes from now on.
    await app.driver.executeScript(`
      const bridge = window.webkit.messageHandlers.velm;
      // Held, or a garbage collection may drop the handler's wrapper with the
      // patched postMessage, and the page's next call would go uncounted.
      window.__keptBridge = bridge;
      const post = bridge.postMessage.bind(bridge);
      window.__listCalls = 0;
      bridge.postMessage = (message) => {
        if (message.name === "debt_accounts_list") window.__listCalls++;
        return post(message);
      };`);
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("the first owing account is selected; three quick changes make one list call", async () => {
    assert.deepEqual(await rowNames(app), ["Chị Lan", "Anh Minh", "Cô Ba"]);
    assert.equal(await selectedName(app), "Chị Lan");
    assert.deepEqual((await texts(app, ".debt-figures strong")).slice(0, 2), ["190.500 ₫", "3 khách"]);
    assert.match(await text(app, ".debt-figures > div:nth-child(3) strong"), /^\d\d:\d\d \d\d\/\d\d\/\d{4}$/);
    await atBothSizes(app, "debts-book", { check: mainWider });
    const patched = await app.driver.executeScript("return typeof window.__listCalls === 'number'");
    assert.ok(patched);
    try {
      // "l", "la", "lan" typed within one task of the page: each change is rendered and re-arms the
      // list delay (awaiting microtasks only), and no timer can fire between them however slow the machine.
      const armed = await app.driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const field = document.getElementById("debt-account-search");
        const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
        const arm = window.setTimeout;
        let delays = 0;
        window.setTimeout = (handler, delay, ...rest) => {
          if (delay === ${LIST_DELAY_MS}) delays++;
          return arm(handler, delay, ...rest);
        };
        (async () => {
          const seen = [];
          field.focus();
          for (const typed of ["l", "la", "lan"]) {
            const before = delays;
            setValue.call(field, typed);
            field.dispatchEvent(new Event("input", { bubbles: true }));
            for (let turn = 0; turn < 1000 && delays === before; turn++) await Promise.resolve();
            seen.push(delays - before);
          }
          window.setTimeout = arm;
          done(seen);
        })();`);
      assert.deepEqual(armed, [1, 1, 1], "each change re-armed the list delay within the one task");
      await waitFor(async () => JSON.stringify(await rowNames(app)) === '["Chị Lan"]', 5000, "the list for \"lan\"");
      await waitForListIdle(app);
      assert.equal(await app.driver.executeScript("return window.__listCalls"), 1);
    } finally {
      // Later tests start from the whole list whatever failed here.
      await app.driver.executeScript(`document.querySelector(".debt-search button[aria-label='Xóa từ khóa']")?.click()`);
      await waitFor(async () => (await rowNames(app)).length === 3, 3000, "all rows back");
    }
  });

  test("Ctrl+N opens an account; the new one is selected", async () => {
    // With settled accounts shown, the new account (balance 0) has a row to be selected in.
    await app.driver.findElement(app.By.css(".debt-settled-toggle input")).click();
    try {
      await blur(app);
      await chord(app, [CTRL], "n");
      await waitFor(() => dialogOpen(app), 3000, "the create dialog");
      assert.equal(await activeId(app), "debt-name");
      await press(app, Key.ENTER);
      await waitForText(app, "#debt-dialog .page-form-error", "Vui lòng nhập tên khách.");
      await press(app, "Bác Tư");
      await press(app, Key.ENTER);
      await waitForToast(app, "Đã thêm Bác Tư vào sổ nợ.");
      assert.equal(await dialogOpen(app), false);
      await waitFor(async () => (await selectedName(app)) === "Bác Tư", 3000, "the new row selected");
      assert.equal(await text(app, ".debt-profile h2"), "Bác Tư");
    } finally {
      // Settled accounts hidden again for the later tests, whatever failed here.
      await app.driver.executeScript(`const box = document.querySelector(".debt-settled-toggle input"); if (box?.checked) box.click();`);
    }
  });

  test("a payment above the balance is refused with the amount field's text; nothing is sent", async () => {
    await pick(app, "Chị Lan");
    await press(app, Key.F4);
    await waitFor(() => dialogOpen(app), 3000, "the payment dialog");
    assert.equal(await activeId(app), "debt-amount");
    await press(app, "130000");
    await press(app, Key.ENTER);
    // The field's maximum is the balance: the field refuses the amount, and the dialog with the field's words.
    await waitForText(app, "#debt-dialog .page-form-error", "Giá trị không được vượt quá 120.500.");
    assert.equal(await activeId(app), "debt-amount");
    assert.equal(balanceOf(dataHome, "Chị Lan"), 120500);
    await atBothSizes(app, "debts-payment-refused", { check: mainWider });
    await press(app, Key.ESCAPE);
    await waitFor(async () => !(await dialogOpen(app)), 3000, "the dialog closed");
  });

  test("a settling payment with settled accounts hidden moves the selection to the row in its place; its voucher prints", async () => {
    await pick(app, "Anh Minh");
    await press(app, Key.F4);
    await waitFor(() => dialogOpen(app), 3000, "the payment dialog");
    await press(app, "50000");
    await press(app, Key.ENTER);
    await waitForToast(app, "Đã ghi nhận thanh toán và cập nhật số dư.");
    await waitFor(async () => (await selectedName(app)) === "Cô Ba", 3000, "Cô Ba selected in Anh Minh's place");
    assert.deepEqual(await rowNames(app), ["Chị Lan", "Cô Ba"]);
    assert.equal(balanceOf(dataHome, "Anh Minh"), 0);
    const entry = query(dataHome, "SELECT id FROM debt_transactions WHERE transaction_type = 'payment'")[0];
    // The print toast stays until closed: it covers none of the page's controls meanwhile.
    await atBothSizes(app, "debts-print-toast", { check: controlsUnderToasts });

    // The print toast still prints Anh Minh's payment under his own name.
    const before = printedFiles(dataHome).length;
    await clickText(app, ".debt-print-toast button", "In phiếu");
    const pdf = await nextPrint(app, dataHome, before);
    const { pages, widthPt, heightPt } = pdfPages(pdf);
    assert.equal(pages, 1);
    // The print service writes whole points and keeps A5 0.5 mm short of 210 mm (so it never spills onto a second sheet).
    assert.ok(Math.abs(widthPt - 419.53) < 0.6, `width ${widthPt}`);
    assert.ok(Math.abs(heightPt - 595.28) < 1.5, `height ${heightPt}`);
    const words = pdfText(pdf);
    assert.match(words, new RegExp(`Mã giao dịch: GD-${String(entry.id).padStart(6, "0")}`));
    assert.match(words, /PHIẾU NHẬN TIỀN/);
    assert.match(words, /Người nộp\s+Anh Minh/);
    assert.match(words, /Số tiền\s+50\.000\s*₫/);
    assert.match(words, /Số dư còn lại\s+0\s*₫/);
    assert.match(words, /Nội dung\s+Khách trả tiền nợ/);
    renderPdf(pdf, "debts-voucher", { dpi: 100 });
  });

  test("added debt raises the balance", async () => {
    await pick(app, "Cô Ba");
    await press(app, Key.F5);
    await waitFor(() => dialogOpen(app), 3000, "the added-debt dialog");
    await press(app, "30000");
    await waitFor(async () => /50\.000 ₫/.test((await text(app, ".debt-dialog-preview")) ?? ""), 5000, "the preview");
    await press(app, Key.ENTER);
    await waitForToast(app, "Đã ghi thêm khoản nợ.");
    assert.equal(balanceOf(dataHome, "Cô Ba"), 50000);
    await waitFor(async () => /Ghi thêm khoản nợ/.test((await text(app, ".debt-history li")) ?? ""), 3000, "the new entry first");
  });

  test("the adjustment: two steps; Enter on the warning only goes back; only the button sends", async () => {
    await pick(app, "Cô Ba");
    await press(app, Key.F6);
    await waitFor(() => dialogOpen(app), 3000, "the adjustment dialog");
    assert.equal(await app.driver.executeScript("return document.getElementById('debt-amount').value"), "50.000");
    await press(app, Key.ENTER);
    await waitForText(app, "#debt-dialog .page-form-error", "Số dư mới phải khác số dư hiện tại.");
    await chord(app, [CTRL], "a");
    await press(app, "45000");
    await app.driver.executeScript("document.getElementById('debt-note').focus()");
    await press(app, "Nhập nhầm hôm qua");
    await press(app, Key.ENTER);
    await waitFor(async () => (await count(app, ".debt-adjust-warning")) === 1, 5000, "the warning");
    assert.match(await text(app, ".debt-adjust-warning"), /Số dư của Cô Ba sẽ đổi từ 50\.000 ₫ thành 45\.000 ₫/);
    assert.equal(await text(app, ".debt-dialog-submit"), "Xác nhận điều chỉnh");
    await atBothSizes(app, "debts-adjust-warning", { check: mainWider });
    await press(app, Key.ENTER);
    await waitFor(async () => (await count(app, ".debt-adjust-warning")) === 0, 5000, "back to checking");
    assert.equal(balanceOf(dataHome, "Cô Ba"), 50000);
    await press(app, Key.ENTER);
    await waitFor(async () => (await count(app, ".debt-adjust-warning")) === 1, 5000, "the warning again");
    await app.driver.findElement(app.By.css(".debt-dialog-submit")).click();
    await waitForToast(app, "Đã điều chỉnh số dư và lưu lý do vào lịch sử.");
    assert.equal(balanceOf(dataHome, "Cô Ba"), 45000);
    assert.match(await text(app, ".debt-history li"), /Điều chỉnh giảm.*Nhập nhầm hôm qua.*−5\.000 ₫/);
  });

  test("keyboard only: F2, type, Tab into the list, F4, amount, Enter; the supplier book with Ctrl+Tab", async () => {
    await blur(app);
    await press(app, Key.F2);
    assert.equal(await activeId(app), "debt-account-search");
    await press(app, "lan");
    await waitFor(async () => JSON.stringify(await rowNames(app)) === '["Chị Lan"]', 3000, "one row");
    await press(app, Key.TAB, Key.TAB);
    assert.equal(await app.driver.executeScript("return document.activeElement.dataset.accountId !== undefined"), true);
    await press(app, Key.F4);
    await waitFor(() => dialogOpen(app), 3000, "the payment dialog");
    await press(app, "20500", Key.ENTER);
    await waitForToast(app, "Đã ghi nhận thanh toán và cập nhật số dư.");
    assert.equal(balanceOf(dataHome, "Chị Lan"), 100000);
    // Back in the list after the dialog closed.
    await waitFor(() => app.driver.executeScript("return document.activeElement.dataset.accountId !== undefined"), 5000, "focus in the list");

    await chord(app, [CTRL], Key.TAB);
    await waitFor(async () => /Nợ nhà cung cấp/.test((await text(app, ".debt-tab.is-active")) ?? ""), 5000, "the supplier book");
    await waitForListIdle(app);
    assert.equal(await app.driver.executeScript("return document.getElementById('debt-account-search').value"), "");
    await waitForText(app, ".debt-list-panel .page-empty strong", "Chưa có khoản nợ nào");
  });
});
