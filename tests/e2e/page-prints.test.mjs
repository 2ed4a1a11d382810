// Whole-page prints (Products, Purchases, Today, Reports) read back from the
// PDF the print service writes under automation: the page alone, whole, over
// as many sheets as it needs, never the sidebar or a notice over it, and the
// report's panels never split across sheets. The tests are independent of
// each other; the first one starts on the Purchases page the program was
// started on.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { resizeView, waitForToast } from "./harness.mjs";
import {
  blur, chord, count, execute, freshDataHome, nextPrint, pdfPages, pdfText, printedFiles, productInput, removeFolder, renderPdf, scan, startOnPage, texts,
  velmCmd, waitFor,
} from "./support.mjs";

const CTRL = Key.CONTROL;
const BACKUP_TOAST = /Sao lưu thành công lúc/;
const LINES = 14;
const code = (n) => `893000100${String(n).padStart(4, "0")}`;
const name = (n) => `Hàng in thử số ${String(n).padStart(2, "0")}`;

// A sale on each of the last SOLD_DAYS days, today included.
const SOLD_DAYS = 45;
const dayText = (daysAgo) => {
  const d = new Date();
  d.setDate(d.getDate() - daysAgo);
  return `${String(d.getDate()).padStart(2, "0")}/${String(d.getMonth() + 1).padStart(2, "0")}/${d.getFullYear()}`;
};

const lowStock = (n) => ["product_create", productInput(name(n), { barcode: code(n), cost: 1000 + n, stock: 2, lowStock: 5 })];

/** The words of the newest print after `before`, with its page count; the pages are kept as pictures. */
async function printed(app, dataHome, before, picture) {
  const file = await nextPrint(app, dataHome, before, 8000);
  renderPdf(file, picture, { dpi: 50, allPages: true });
  return { words: pdfText(file), ...pdfPages(file) };
}

/** Whitespace-insensitive: the PDF's text breaks and spaces lines as laid out. */
const flat = (s) => s.replace(/\s+/g, " ");

function assertNoFrame(words) {
  assert.doesNotMatch(words, BACKUP_TOAST, "the toast was printed");
  // The sidebar's navigation and store block.
  assert.doesNotMatch(words, /Bàn làm việc|Chủ cửa hàng/, "the sidebar was printed");
}

describe("page prints", () => {
  let app;
  let dataHome;
  before(async () => {
    let water;
    ({ dataHome, answers: [water] } = freshDataHome("velm-prints-", [
      ["product_create", productInput("Nước suối thùng", { price: 120_000, cost: 90_000, stock: 100_000, unit: "Gói" })],
      ...Array.from({ length: LINES }, (_, i) => lowStock(i + 1)),
    ]));
    const sold = velmCmd(dataHome, Array.from({ length: SOLD_DAYS }, (_, i) => ["sale_checkout", { input: {
      draftId: null, customerName: "", customerPhone: "", note: "", paymentMethod: "transfer", cashReceived: 0,
      items: [{ productId: water.id, quantity: 1 + (i % 9), unitPrice: 120_000 }],
    } }]));
    sold.forEach((order, daysAgo) => execute(dataHome,
      `UPDATE sales_orders SET created_at = date('now', 'localtime', '-${daysAgo} days') || 'T09:30:00.000' WHERE id = ${order.id}`));
    app = await startOnPage(dataHome, "3", "purchase-product-search");
    // A shell toast that stays until closed, over whatever prints next.
    await chord(app, [CTRL, Key.SHIFT], "b");
    await waitForToast(app, BACKUP_TOAST, 15000);
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("Purchases' Ctrl+P holds every line of a receipt longer than the window", async () => {
    await resizeView(app, 1366, 820);
    await app.driver.executeScript("document.getElementById('purchase-product-search').focus()");
    for (let n = 1; n <= LINES; n++) await scan(app, code(n));
    await waitFor(async () => (await count(app, ".purchase-table tbody tr")) === LINES, 8000, `${LINES} lines`);
    const cut = await app.driver.executeScript(
      "const rows = document.querySelectorAll('.purchase-table tbody tr'); return rows[rows.length - 1].getBoundingClientRect().top > window.innerHeight;");
    assert.equal(cut, true, "the last line should lie below the window");
    const before = printedFiles(dataHome).length;
    await chord(app, [CTRL], "p");
    const { words } = await printed(app, dataHome, before, "print-purchases");
    assertNoFrame(words);
    for (let n = 1; n <= LINES; n++) assert.match(words, new RegExp(name(n)), `line ${n}`);
  });

  test("Products' Ctrl+P prints the page as shown", async () => {
    await chord(app, [CTRL], "2");
    await waitFor(async () => (await count(app, ".product-card")) > 0, 10000, "the product cards");
    const shown = await texts(app, ".product-card__title strong");
    const before = printedFiles(dataHome).length;
    await chord(app, [CTRL], "p");
    const { words } = await printed(app, dataHome, before, "print-products");
    assertNoFrame(words);
    assert.ok(shown.length > 0);
    for (const card of shown.slice(0, 3)) assert.ok(flat(words).includes(flat(card).trim()), `${card} in the print`);
  });

  test("Today's F4 at 1024×768 holds the stock rows and the whole backup card", async () => {
    await resizeView(app, 1024, 768);
    await chord(app, [CTRL], "5");
    await waitFor(async () => (await count(app, ".today-backup")) > 0, 10000, "the Today page");
    const below = await app.driver.executeScript(
      "return document.querySelector('.today-backup-actions').getBoundingClientRect().bottom > window.innerHeight");
    assert.equal(below, true, "the backup card's buttons should lie below the window");
    const stockRows = await app.driver.executeScript(
      "return [...document.querySelectorAll('.today-stock .today-row-main strong')].map((e) => e.textContent.trim())");
    assert.ok(stockRows.length >= 4, JSON.stringify(stockRows));
    const before = printedFiles(dataHome).length;
    await blur(app);
    await app.driver.actions().sendKeys(Key.F4).perform();
    const { words } = await printed(app, dataHome, before, "print-today");
    assertNoFrame(words);
    const text = flat(words).toLowerCase();
    for (const row of stockRows) assert.ok(text.includes(row.toLowerCase()), `${row} in the print`);
    for (const part of ["an toàn dữ liệu", "danh sách & phục hồi"]) assert.ok(text.includes(part), `${part} in the print`);
    await resizeView(app, 1366, 820);
  });

  test("Reports' print shows its whole table, never the toast over it", async () => {
    await chord(app, [CTRL], "6");
    await waitFor(async () => (await count(app, ".reports-cards")) > 0, 10000, "the Reports page");
    const before = printedFiles(dataHome).length;
    await app.driver.findElement(app.By.css(".reports-print")).click();
    const { words } = await printed(app, dataHome, before, "print-reports");
    assertNoFrame(words);
    for (const heading of ["Ghi nợ", "Lãi ước tính"]) assert.match(words, new RegExp(heading));
  });

  /** The report printed now: each sheet's words, with pictures of the sheets kept as `picture`. */
  async function printReport(picture) {
    const before = printedFiles(dataHome).length;
    await app.driver.findElement(app.By.css(".reports-print")).click();
    const { words, pages } = await printed(app, dataHome, before, picture);
    const sheets = words.split("\f").filter((sheet) => sheet.trim() !== "");
    assert.equal(sheets.length, pages);
    return sheets;
  }
  /** The sheet a text stands on (-1: none); fails when it stands on two. */
  const sheetOf = (sheets, text) => {
    const on = sheets.flatMap((sheet, i) => (flat(sheet).includes(text) ? [i] : []));
    assert.ok(on.length <= 1, `${text} on sheets ${on}`);
    return on[0] ?? -1;
  };
  /** The lines of the day table's rows on a sheet: a date, then the day's order count. */
  const dayRows = (sheet) => sheet.match(/^\s*\d\d\/\d\d\/\d{4}\s+\d+\s/gm) ?? [];
  const rowSheet = (sheets, date) => sheetOf(sheets.map((sheet) => dayRows(sheet).join("\n")), date);

  /** Shows the report of the last `days` days, typed into "Từ ngày". */
  async function reportOfDays(days) {
    const from = await app.driver.findElement(app.By.id("reports-from"));
    await from.click();
    await from.sendKeys(Key.HOME, Key.chord(Key.SHIFT, Key.END));
    await from.sendKeys(dayText(days - 1).replaceAll("/", ""));
    await app.driver.findElement(app.By.css(".reports-submit")).click();
    await waitFor(async () => (await count(app, ".reports-table tbody tr")) === days, 10000, `the report of ${days} days`);
  }

  test("Reports' print never splits a panel: a fortnight's day table goes whole onto the next sheet", async () => {
    await resizeView(app, 1366, 820);
    await chord(app, [CTRL], "6");
    await waitFor(async () => (await count(app, ".reports-cards")) > 0, 10000, "the Reports page");
    // Fourteen rows fit a sheet, but not what the first sheet has left under the cards, the split and the chart.
    await reportOfDays(14);
    const sheets = await printReport("print-report-fortnight");
    const table = sheetOf(sheets, "Chi tiết theo từng ngày");
    assert.ok(table >= 0, "the day table's heading");
    for (let daysAgo = 0; daysAgo < 14; daysAgo++) assert.equal(rowSheet(sheets, dayText(daysAgo)), table, `the row of ${dayText(daysAgo)}`);
    // The split and the chart stand side by side, each whole.
    assert.equal(sheetOf(sheets, "Xu hướng doanh thu theo ngày"), sheetOf(sheets, "Phân bổ tiền và lãi"));
    assert.equal(sheetOf(sheets, "Dựa trên giá vốn lúc bán"), sheetOf(sheets, "Phân bổ tiền và lãi"));
  });

  /** The chart's day labels ("05/12") on the sheets, told from the table's dates ("05/12/2026"). */
  const chartLabels = (sheets) => sheets.join("\n").match(/(?<![\d/])\d\d\/\d\d(?![\d/])/g) ?? [];
  const labelOf = (daysAgo) => dayText(daysAgo).slice(0, 5);

  test("Reports' print keeps every day's column of the chart for the default 7 days and for 31 days", async () => {
    await chord(app, [CTRL], "1");
    await chord(app, [CTRL], "6");
    await waitFor(async () => (await count(app, ".reports-table tbody tr")) === 7, 10000, "the report of the last 7 days");
    for (const [days, picture] of [[7, "print-report-chart-week"], [31, "print-report-chart-month"]]) {
      if (days !== 7) await reportOfDays(days);
      const labels = chartLabels(await printReport(picture));
      const expected = Array.from({ length: days }, (_, i) => labelOf(days - 1 - i));
      assert.deepEqual(labels, expected, `the chart's labels of ${days} days`);
    }
  });

  test("Reports' print starts a day table longer than a sheet on a sheet of its own", async () => {
    await reportOfDays(SOLD_DAYS);
    const sheets = await printReport("print-report-long");
    const table = sheetOf(sheets, "Chi tiết theo từng ngày");
    assert.ok(table > 0, "the day table starts after the first sheet");
    // Nothing of the panels before it shares its first sheet.
    assert.doesNotMatch(flat(sheets[table]), /Xu hướng doanh thu theo ngày|Phân bổ tiền và lãi|Lãi hàng hóa ước tính/);
    assert.doesNotMatch(flat(sheets[table - 1]), /Chi tiết theo từng ngày|\d+ ngày trong kỳ báo cáo/);
    // Every row is printed, the oldest first, from the table's first sheet on.
    assert.equal(sheets.slice(table).flatMap(dayRows).length, SOLD_DAYS);
  });
});

