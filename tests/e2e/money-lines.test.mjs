// Money at its widest on every page: a book seeded through velm-cmd with the
// largest amounts the commands take (sale and purchase documents, a debt
// balance and an expense of 10^15 đồng, a price of 10^12), each page looked at
// in 1366×820 and 1024×768. An amount never breaks across lines and is never
// cut by its box: its figures shrink or its box grows.
// The tests share one program and go from page to page; each opens its own.
import { after, before, describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import {
  atBothSizes, blur, chord, clickText, count, execute, freshDataHome, productInput, removeFolder, scan, startOnPage, velmCmd, waitFor,
} from "./support.mjs";

const CTRL = Key.CONTROL;
const TOP = 1_000_000_000_000_000; // the largest document total, balance and expense
const PRICE = 1_000_000_000_000; // the largest price and unit cost
const BARCODE = "8930000999991";

const sale = (paymentMethod, items, customerName = "") => ["sale_checkout", {
  input: {
    draftId: null, customerName, customerPhone: "", note: "", paymentMethod,
    cashReceived: paymentMethod === "cash" ? items.reduce((sum, i) => sum + i.quantity * i.unitPrice, 0) : 0, items,
  },
}];
// The month before today: a day of 10 to 22 million đồng each, each different.
const MONTH = Array.from({ length: 30 }, (_, i) => ({ daysAgo: i + 1, revenue: (10 + ((i * 7) % 13)) * 1_000_000 + i * 100_000 }));

function seed() {
  const { dataHome, answers: [product, rice] } = freshDataHome("velm-money-", [
    ["product_create", productInput("Máy phát điện công nghiệp", { barcode: BARCODE, price: PRICE, cost: PRICE, stock: 1_000_000_000, unit: "Hộp" })],
    ["product_create", productInput("Gạo tám thơm", { price: 100_000, stock: 1_000_000, unit: "Gói" })],
  ]);
  const largest = [{ productId: product.id, quantity: TOP / PRICE, unitPrice: PRICE }];
  velmCmd(dataHome, [
    sale("cash", largest),
    sale("transfer", largest),
    sale("debt", largest, "Công ty Thịnh Vượng"),
    ["today_expense_create", { input: { amount: TOP, category: "rent", description: "Tiền thuê kho cả năm" } }],
    ["purchase_create", { input: {
      purchaseDate: new Date().toLocaleDateString("sv-SE"), supplierName: "Tổng kho miền Nam", note: "", paymentStatus: "unpaid",
      items: [{ productId: product.id, quantity: TOP / PRICE, unitCost: PRICE }],
    } }],
    // An open order at the counter holding the largest line.
    ["sale_draft_save", { input: {
      id: "8d5f3f7e-3c1b-4c57-9a55-2f3d6f7b9a10", label: "Đơn 01", customerName: "", customerPhone: "", note: "", paymentMethod: "cash",
      cashReceived: TOP, items: largest,
    } }],
  ]);
  const month = velmCmd(dataHome, MONTH.map((d) => sale("cash", [{ productId: rice.id, quantity: d.revenue / 100_000, unitPrice: 100_000 }])));
  month.forEach((order, i) => execute(dataHome,
    `UPDATE sales_orders SET created_at = date('now', 'localtime', '-${MONTH[i].daysAgo} days') || 'T10:00:00.000' WHERE id = ${order.id}`));
  return { dataHome, product };
}

/**
 * Every amount of money shown ("1.000.000 ₫", "12.000 đ") that runs over two
 * lines, or lies outside a box that clips it.
 */
const moneyFaults = (app) => app.driver.executeScript(`
  const money = /\\d{1,3}(?:\\.\\d{3})*\\s?[₫đ]/g;
  const out = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (const match of node.data.matchAll(money)) {
      const range = document.createRange();
      range.setStart(node, match.index);
      range.setEnd(node, match.index + match[0].length);
      const rects = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
      if (rects.length === 0) continue;
      const where = (node.parentElement.className || node.parentElement.tagName) + ": " + node.parentElement.textContent.trim().slice(0, 60);
      const tops = new Set(rects.map((r) => Math.round(r.top / 4)));
      if (tops.size > 1) out.push("broken over lines: " + where);
      const box = range.getBoundingClientRect();
      for (let up = node.parentElement; up && up !== document.body; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.overflowX === "visible") continue;
        // A box that scrolls shows its amounts by scrolling; one that clips hides them.
        if (style.overflowX !== "hidden" && style.overflowX !== "clip") break;
        const edge = up.getBoundingClientRect();
        if (box.left < edge.left - 1 || box.right > edge.right + 1) {
          out.push("cut by its box: " + where);
          break;
        }
      }
    }
  }
  return out;`);

describe("money on one line", () => {
  let app;
  let data;
  before(async () => {
    data = seed();
    app = await startOnPage(data.dataHome, "5", "root");
  });
  after(async () => {
    await app?.stop();
    removeFolder(data?.dataHome);
  });

  const page = async (digit, selector) => {
    await chord(app, [CTRL], digit);
    await waitFor(async () => (await count(app, selector)) > 0, 10000, selector);
  };
  const look = (name) => atBothSizes(app, `money-${name}`, { check: moneyFaults, scrolled: true });

  test("Today", async () => {
    await page("5", ".today-figures");
    await look("today");
  });

  test("Reports", async () => {
    await page("6", ".reports-cards");
    await look("reports");
  });

  test("Reports: a month of days of 10 million đồng and more labels its chart without overlap", async () => {
    await page("6", ".reports-cards");
    const dayAgo = (n) => {
      const d = new Date();
      d.setDate(d.getDate() - n);
      return `${String(d.getDate()).padStart(2, "0")}${String(d.getMonth() + 1).padStart(2, "0")}${d.getFullYear()}`;
    };
    const from = await app.driver.findElement(app.By.id("reports-from"));
    await from.click();
    await from.sendKeys(Key.HOME, Key.chord(Key.SHIFT, Key.END));
    await from.sendKeys(dayAgo(30));
    await app.driver.findElement(app.By.css(".reports-submit")).click();
    await waitFor(async () => (await count(app, "[data-testid=report-chart] li")) === 31, 10000, "31 columns");
    const overlaps = (a) => a.driver.executeScript(`
      document.querySelector(".reports-chart-panel").scrollIntoView({ block: "center" });
      const out = [];
      const labels = [...document.querySelectorAll("[data-testid=report-chart] .report-chart-value")].filter((l) => !l.classList.contains("is-hidden"));
      const boxes = labels.map((l) => [l.textContent, l.getBoundingClientRect()]);
      for (let i = 1; i < boxes.length; i++)
        if (boxes[i][1].left < boxes[i - 1][1].right) out.push(boxes[i - 1][0] + " runs into " + boxes[i][0]);
      if (labels.length < 10) out.push("only " + labels.length + " labels shown");
      return out;`);
    await atBothSizes(app, "reports-month-chart", { check: overlaps });
  });

  test("Sales: the counter", async () => {
    await page("1", ".sales-tab");
    await look("sales");
  });

  test("Sales: the history", async () => {
    await page("1", ".sales-tab");
    await blur(app);
    await app.driver.actions().sendKeys(Key.F3).perform();
    await waitFor(async () => (await count(app, ".sales-history-detail .sales-detail-total")) > 0, 10000, "the history's detail");
    await look("sales-history");
    // A cash sale's detail also shows the money received and the change.
    await clickText(app, ".sales-history-table tbody tr", "Tiền mặt");
    await waitFor(async () => (await count(app, ".sales-detail-cash")) > 0, 5000, "the cash sale's detail");
    await look("sales-history-cash");
  });

  test("Products", async () => {
    await page("2", ".product-card");
    await look("products");
  });

  test("Purchases: a receipt of the largest total", async () => {
    await page("3", "#purchase-product-search");
    await app.driver.executeScript("document.getElementById('purchase-product-search').focus()");
    await scan(app, BARCODE);
    const quantity = `purchase-quantity-${data.product.id}`;
    await waitFor(async () => (await count(app, `#${quantity}`)) > 0, 5000, "the line");
    await app.driver.executeScript("const f = document.getElementById(arguments[0]); f.focus(); f.select();", quantity);
    await app.driver.actions().sendKeys(String(TOP / PRICE)).perform();
    await blur(app);
    await look("purchases");
  });

  test("Purchases: the history", async () => {
    await page("3", "#purchase-product-search");
    await clickText(app, "button", "Xem lịch sử nhập");
    await waitFor(async () => (await count(app, ".purchase-history-table tbody tr")) > 0, 10000, "the receipts");
    await clickText(app, ".purchase-history-table tbody tr", "PN-");
    await waitFor(async () => (await count(app, ".purchase-detail-total")) > 0, 5000, "the receipt's detail");
    await look("purchases-history");
  });

  test("Debts: both books", async () => {
    await page("4", ".debt-account");
    await look("debts-customers");
    await app.driver.findElement(app.By.xpath("//button[contains(., 'Nợ nhà cung cấp')]")).click();
    await waitFor(async () => (await app.driver.executeScript("return document.body.textContent.includes('Tổng kho miền Nam')")), 5000, "the supplier");
    await look("debts-suppliers");
    // The payment dialog over the book, its amount typed at the balance.
    await blur(app);
    await app.driver.actions().sendKeys(Key.F4).perform();
    await waitFor(async () => (await count(app, "#debt-dialog")) === 1, 5000, "the payment dialog");
    await app.driver.actions().sendKeys(String(TOP)).perform();
    await look("debts-payment");
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  });
});
