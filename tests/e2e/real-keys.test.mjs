// The keyboard as a shopkeeper's hands and a barcode scanner work it: real X
// key events through xdotool (WebDriver's keys skip X and GTK, and never
// send Shift+Tab the way a keyboard does). Amounts typed in dialogs with the
// thousands suggestion taken by Tab, Shift+Tab in dialogs and Ctrl+Shift+Tab
// between books and open orders, the scan field's focus after each counter
// key, and the ring of the focus a dialog opened by the mouse gives.
// One chained scenario on one program: the scans go on from the open orders
// the keys before made or closed, and each debt test from the balance the
// one before left.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  activeId, activeText, atBothSizes, blur, count, freshDataHome, mainWider, productInput, query, removeFolder, startSales, text, velmCmd,
  waitFor, waitForFocus, waitForText,
} from "./support.mjs";
import { MODAL_DIALOG as DIALOG, closeDialogs, xkey, xscan, xtype } from "./xkeys.mjs";

// The first-run catalogue's water (72 in stock) and one product of our own.
const WATER = "8935049501555";
const CANDY = "2000000000017";
const candy = productInput("Kẹo gừng", { barcode: CANDY, price: 2000, stock: 50 });

const fieldValue = (app, id) => app.driver.executeScript("return document.getElementById(arguments[0])?.value ?? null", id);
const lastDebtEntry = (dataHome) => query(dataHome, "SELECT transaction_type AS type, amount, balance_after AS balance FROM debt_transactions ORDER BY id DESC LIMIT 1")[0];

/** Waits until the dialog `selector` has closed; names what it shows when it stays. */
async function waitForClosed(app, selector) {
  const started = Date.now();
  await waitFor(async () => (await count(app, selector)) === 0, 8000, "the dialog to close").catch(async (error) => {
    const shown = await text(app, selector);
    throw new Error(`${error.message} after ${Date.now() - started} ms; it shows: ${shown}; the focus is on ${await activeText(app)}`);
  });
}

/** Types a small amount and waits for its thousands suggestion. */
async function typeAmount(app, digits) {
  xtype(app, digits);
  await waitForText(app, ".numeric-input__suggestion strong", new RegExp(`^${digits} → ${digits}\\.000 ₫$`));
}

/** Then takes the suggestion with Tab (`shot`: screenshots of it first); the field keeps the focus. */
async function takeSuggestion(app, id, digits, shot) {
  await typeAmount(app, digits);
  if (shot) await atBothSizes(app, shot, { check: mainWider });
  xkey(app, "Tab");
  await waitFor(async () => (await fieldValue(app, id)) === `${digits}.000`, 3000, `${digits}.000 in the field`);
  assert.equal(await activeId(app), id);
}

describe("real keys", () => {
  let app;
  let dataHome;
  before(async () => {
    const seeded = freshDataHome("velm-keys-", [
      ["debt_account_create", { input: { partyKind: "customer", name: "Chị Lan", phone: "", note: "" } }],
      ["product_create", candy],
    ]);
    dataHome = seeded.dataHome;
    velmCmd(dataHome, [["debt_transaction_record", { input: { partyKind: "customer", accountId: seeded.answers[0].id, operation: "add_debt", amount: 120500, note: "" } }]]);
    app = await startSales({ dataHome });
  });
  afterEach(() => closeDialogs(app));
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  describe("the counter's scan field", () => {
    const cartCount = () => app.driver.executeScript(`return [...document.querySelectorAll("input[id^=sale-quantity-]")]
      .reduce((sum, field) => sum + Number(field.value.replace(/\\./g, "")), 0)`);
    const activeLabel = () => text(app, ".sales-tab.active .sales-tab-label");

    /** A scan at 10 ms a character with Enter puts one more unit in the open order's cart. */
    async function scanLands(code) {
      // The field takes the focus on the frame after the change; a scanner is never that quick after a key.
      await waitForFocus(app, "sales-product-search");
      const before = await cartCount();
      xscan(app, code);
      await waitFor(async () => (await cartCount()) === before + 1, 5000,
        `the scan of ${code} in the cart (the focus is on ${await activeText(app)})`);
    }

    /** Presses keys with the focus out of every field, as the counter's function keys need. */
    async function fromBody(...keys) {
      await blur(app);
      xkey(app, ...keys);
    }

    test("the first scan lands in the first open order", async () => {
      await waitForFocus(app, "sales-product-search");
      await scanLands(WATER);
    });

    const cases = [
      ["F6 (hold)", ["F6"], "Đơn 02", WATER],
      ["Ctrl+N (new order)", ["ctrl+n"], "Đơn 03", CANDY],
      ["Ctrl+Tab (next order, cyclic)", ["ctrl+Tab"], "Đơn 01", CANDY],
      ["Ctrl+Shift+Tab (previous order, cyclic)", ["ctrl+shift+Tab"], "Đơn 03", WATER],
      ["Ctrl+Shift+Tab again", ["ctrl+shift+Tab"], "Đơn 02", CANDY],
    ];
    for (const [name, keys, label, code] of cases) {
      test(`after ${name} the scan lands in ${label}`, async () => {
        await fromBody(...keys);
        await waitForText(app, ".sales-tab.active .sales-tab-label", label);
        await scanLands(code);
      });
    }

    test("after closing an order (Ctrl+W, Enter) the scan lands in the order before it", async () => {
      await fromBody("ctrl+w");
      await waitFor(() => count(app, DIALOG), 5000, "the close confirmation");
      xkey(app, "Return");
      await waitFor(async () => (await count(app, ".sales-tab")) === 2, 5000, "two open orders left");
      assert.equal(await activeLabel(), "Đơn 01");
      await scanLands(WATER);
    });

    test("after the history and back (F3, Esc) the scan lands in the counter", async () => {
      await fromBody("F3");
      await waitFor(() => count(app, ".sales-history"), 5000, "the history");
      xkey(app, "Escape");
      await waitFor(async () => (await count(app, ".sales-history")) === 0, 5000, "the counter again");
      await scanLands(CANDY);
    });

    for (const [name, opener, shot] of [
      ["the close confirmation (a tab's close button)", ".sales-tab.active .sales-tab-close", "keys-close-order-ring"],
      ["the shortcut help (\"Hướng dẫn\")", 'button[title="Mở hướng dẫn"]', "keys-help-ring"],
    ]) {
      test(`${name} opened with the mouse shows the ring of the button it focuses`, async () => {
        await app.driver.findElement(app.By.css(opener)).click();
        await waitFor(() => count(app, DIALOG), 5000, name);
        const ring = await app.driver.executeScript(`
          const e = document.activeElement;
          return { tag: e.tagName, text: e.getAttribute("aria-label") || e.textContent.trim(), shadow: getComputedStyle(e).boxShadow };`);
        assert.equal(ring.tag, "BUTTON", JSON.stringify(ring));
        assert.notEqual(ring.shadow, "none", `no ring on "${ring.text}"`);
        await atBothSizes(app, shot, { check: mainWider });
      });
    }
  });

  describe("debt books", () => {
    before(async () => {
      xkey(app, "ctrl+4");
      await waitFor(() => count(app, "#debt-account-search"), 10000, "the debts page");
      await waitForText(app, ".debt-account.is-selected .debt-account-text strong", "Chị Lan");
    });

    for (const [name, key, digits, entry, shot] of [
      ["F4, 20, Tab, Enter records a payment of 20.000 ₫", "F4", "20", { type: "payment", amount: 20000, balance: 100500 }, "keys-debt-payment-suggestion"],
      ["F5, 30, Tab, Enter adds a debt of 30.000 ₫", "F5", "30", { type: "manual_debt", amount: 30000, balance: 130500 }],
    ]) {
      test(name, async () => {
        await blur(app);
        xkey(app, key);
        await waitForFocus(app, "debt-amount");
        await takeSuggestion(app, "debt-amount", digits, shot);
        xkey(app, "Return");
        await waitForClosed(app, "#debt-dialog");
        assert.deepEqual(lastDebtEntry(dataHome), entry);
      });
    }

    test("F6: 50 and Tab give 50.000 ₫, the next Tab goes to the reason, not to the 000 button", async () => {
      await blur(app);
      xkey(app, "F6");
      await waitForFocus(app, "debt-amount");
      // The field selects its text on focus: the digits replace the balance.
      await waitFor(() => app.driver.executeScript("const f = document.activeElement; return f.selectionStart === 0 && f.selectionEnd === f.value.length"), 3000, "the balance selected");
      await takeSuggestion(app, "debt-amount", "50");
      xkey(app, "Tab");
      await waitForFocus(app, "debt-note");
      xtype(app, "Nhap nham");
      xkey(app, "Return");
      await waitForText(app, ".debt-dialog-submit", /Xác nhận điều chỉnh/);
      await app.driver.findElement(app.By.css(".debt-dialog-submit")).click();
      await waitForClosed(app, "#debt-dialog");
      assert.deepEqual(lastDebtEntry(dataHome), { type: "adjustment_decrease", amount: 80500, balance: 50000 });
    });

    test("Shift+Tab in a dialog goes backwards and wraps", async () => {
      await blur(app);
      xkey(app, "F5");
      await waitForFocus(app, "debt-amount");
      const seen = [];
      let focused = await activeText(app);
      for (let i = 0; i < 3; i++) {
        xkey(app, "shift+Tab");
        // Each key moves the focus: wait for it to leave where it was, not for a time.
        await waitFor(async () => (await activeText(app)) !== focused, 3000, `the focus to leave ${focused} on Shift+Tab ${i + 1}`);
        focused = await activeText(app);
        seen.push(focused);
      }
      // From the amount: the header's close button, then round to the last button, then "Hủy".
      assert.deepEqual(seen, ["Đóng", "Ghi giao dịchEnter", "Hủy"]);
    });

    test("Ctrl+Tab goes to the supplier book and Ctrl+Shift+Tab back", async () => {
      await blur(app);
      xkey(app, "ctrl+Tab");
      await waitForText(app, ".debt-tab.is-active", /Nợ nhà cung cấp/);
      xkey(app, "ctrl+shift+Tab");
      await waitForText(app, ".debt-tab.is-active", /Khách đang nợ/);
    });
  });

  describe("today", () => {
    test("F3, 30, Tab, a description and the save button record an expense of 30.000 ₫", async () => {
      xkey(app, "ctrl+5");
      await waitFor(() => count(app, ".today-expenses"), 10000, "the today page");
      await blur(app);
      xkey(app, "F3");
      await waitFor(() => count(app, '[data-testid="expense-dialog"]'), 5000, "the expense dialog");
      await waitFor(() => app.driver.executeScript("return document.activeElement?.getAttribute('aria-label') === 'Số tiền'"), 5000, "the amount focused");
      await typeAmount(app, "30");
      await atBothSizes(app, "keys-expense-suggestion", { check: mainWider });
      xkey(app, "Tab");
      await waitFor(() => app.driver.executeScript("return document.activeElement?.value === '30.000'"), 3000, "30.000 in the field");
      xkey(app, "Tab", "Tab");
      await waitFor(() => app.driver.executeScript("return document.activeElement?.tagName === 'TEXTAREA'"), 3000, "the description focused");
      xtype(app, "Tien giao hang");
      xkey(app, "Tab", "Tab");
      await waitFor(async () => (await activeText(app)) === "Ghi khoản chi", 3000, "the save button focused");
      xkey(app, "Return");
      await waitForClosed(app, '[data-testid="expense-dialog"]');
      assert.deepEqual(query(dataHome, "SELECT amount, description FROM expenses ORDER BY id DESC LIMIT 1")[0], { amount: 30000, description: "Tien giao hang" });
    });
  });
  describe("the counter's dialogs", () => {
    before(async () => {
      xkey(app, "ctrl+1");
      await waitFor(() => count(app, ".sales-tab"), 10000, "the counter");
    });

    test("quick add opened with the mouse: 15 and Tab give a price of 15.000 đ", async () => {
      await app.driver.findElement(app.By.xpath("//button[normalize-space(.)='Thêm nhanh']")).click();
      await waitForFocus(app, "sales-quick-name");
      xtype(app, "Keo me");
      xkey(app, "Tab");
      await waitForFocus(app, "sales-quick-price");
      await takeSuggestion(app, "sales-quick-price", "15");
      xkey(app, "Return");
      await waitForClosed(app, "#sales-quick-add");
      assert.deepEqual(query(dataHome, "SELECT sale_price FROM products WHERE name = 'Keo me'"), [{ sale_price: 15000 }]);
    });

    test("the cash review (F8): 50 and Tab give 50.000 đ received", async () => {
      await blur(app);
      xkey(app, "F8");
      await waitForFocus(app, "sales-review-cash");
      await takeSuggestion(app, "sales-review-cash", "50");
    });
  });
});
