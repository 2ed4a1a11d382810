// The Today, Reports, Workspace pages and the Settings backup screens in the
// real window, on a fixture of sales, a return, expenses and backup rows.
// One chained scenario over the backup history: the restore takes the
// newest of the backups the two tests before it made, and the later tests
// count the rows and read the figures the earlier ones left.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { Key } from "selenium-webdriver";
import { resizeView, startProgram, waitForToast } from "./harness.mjs";
import {
  atBothSizes, choose, mainWider, chord, count, dataDir, execute, freshDataHome, nextPrint, pdfPages, pdfText, printedFiles, productInput, query, removeFolder,
  renderPdf, text, texts, velmCmd, waitFor, waitForText,
} from "./support.mjs";

const localStamp = (ms) => {
  const d = new Date(Date.now() - ms);
  const p = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}.000`;
};
const DAY = 86_400_000;
const cashSale = (method, items, customerName = "") => ["sale_checkout", {
  input: {
    customerName, customerPhone: "", note: "", paymentMethod: method,
    cashReceived: method === "cash" ? items.reduce((sum, i) => sum + i.quantity * i.unitPrice, 0) : 0, items,
  },
}];

function fixture() {
  const { dataHome, answers: [milk, candy] } = freshDataHome("velm-today-", [
    ["product_create", productInput("Sữa tươi hộp", { price: 30000, cost: 20000, stock: 40, unit: "Hộp" })],
    ["product_create", productInput("Kẹo gừng", { price: 5000, stock: 3, unit: "Gói" })],
  ]);
  const [cash, , , returned] = velmCmd(dataHome, [
    cashSale("cash", [{ productId: milk.id, quantity: 2, unitPrice: 30000 }]),
    cashSale("transfer", [{ productId: milk.id, quantity: 1, unitPrice: 30000 }]),
    cashSale("debt", [{ productId: milk.id, quantity: 1, unitPrice: 30000 }], "Chị Hoa"),
    cashSale("cash", [{ productId: candy.id, quantity: 1, unitPrice: 5000 }]),
    ["today_expense_create", { input: { amount: 15000, category: "shipping", description: "Tiền giao hàng" } }],
  ]);
  // The candy order is returned in full: it counts as an order, adds nothing.
  const line = query(dataHome, `SELECT id FROM sales_order_items WHERE sale_order_id = ${returned.id}`)[0].id;
  velmCmd(dataHome, [["sale_return", { input: { saleOrderId: returned.id, note: "Khách đổi ý", items: [{ saleOrderItemId: line, quantity: 1 }] } }]]);
  // The shell opens the backup's folder in the default folder handler when no
  // file manager answers on D-Bus: make that handler a recorder.
  const revealLog = path.join(dataHome, "revealed.txt");
  const probe = path.join(dataHome, "reveal-probe.sh");
  fs.writeFileSync(probe, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${revealLog}'\n`, { mode: 0o755 });
  fs.mkdirSync(path.join(dataHome, "data", "applications"), { recursive: true });
  fs.writeFileSync(path.join(dataHome, "data", "applications", "velm-reveal-probe.desktop"),
    `[Desktop Entry]\nType=Application\nName=Probe\nExec=${probe} %u\nMimeType=inode/directory;\nNoDisplay=true\n`);
  fs.mkdirSync(path.join(dataHome, "config"), { recursive: true });
  fs.writeFileSync(path.join(dataHome, "config", "mimeapps.list"), "[Default Applications]\ninode/directory=velm-reveal-probe.desktop\n");
  return { dataHome, milk, candy, cash, revealLog };
}

async function go(app, key, selector) {
  await chord(app, [Key.CONTROL], key);
  await app.driver.wait(async () => (await count(app, selector)) > 0, 8000, `${selector} after Ctrl+${key}`);
}

const backupCreatedAt = (dataHome, id, stamp) =>
  execute(dataHome, `UPDATE backup_history SET created_at = '${stamp}' WHERE id = ${id}`);

describe("end-of-day pages", () => {
  let app;
  let data;
  before(async () => {
    data = fixture();
    app = await startProgram({ dataHome: data.dataHome, env: { DBUS_SESSION_BUS_ADDRESS: "" } });
    await resizeView(app, 1366, 820);
  });
  after(async () => {
    await app?.stop();
    removeFolder(data?.dataHome);
  });

  test("Today shows the five figures, the lists and records an expense through its dialog", async () => {
    await go(app, "5", ".today-figures");
    const figures = await texts(app, ".today-figures .eod-card-value");
    // 60,000 cash + 30,000 transfer + 30,000 on credit; the returned 5,000 adds nothing.
    assert.deepEqual(figures.map((t) => t.replace(/\s/g, " ")), ["120.000 ₫", "60.000 ₫", "30.000 ₫", "30.000 ₫", "4"]);
    assert.match(await text(app, ".today-figures"), /4 đơn đã bán/);
    assert.match(await text(app, ".today-figures"), /Ghi nợ hôm nay: 30\.000/);
    assert.match(await text(app, ".today-orders"), /Đã trả toàn bộ/);
    assert.match(await text(app, ".today-orders"), /Chị Hoa · 1 mặt hàng/);
    assert.match(await text(app, ".today-expenses"), /Tiền giao hàng.*Vận chuyển/);
    // The first-run catalogue has low and sold-out products of its own.
    assert.match(await text(app, ".today-stock"), /\d+ sắp hết · 1 đã hết.*Bánh quy bơ.*Đã hết/);
    await atBothSizes(app, "today");

    // F3 opens the dialog with the amount focused; a blank description is refused.
    await app.driver.actions().sendKeys(Key.F3).perform();
    await app.driver.wait(async () => (await count(app, "[data-testid=expense-dialog]")) === 1, 3000);
    await app.driver.actions().sendKeys("25000").perform();
    await app.driver.findElement(app.By.css("[data-testid=expense-dialog] button[type=submit]")).click();
    await waitForText(app, "[data-testid=expense-dialog] .eod-error", "Vui lòng nhập nội dung khoản chi.");
    await app.driver.findElement(app.By.css("[data-testid=expense-dialog] textarea")).sendKeys("Tiền điện tháng 12");
    await app.driver.findElement(app.By.css("[data-testid=expense-dialog] select")).sendKeys("Điện nước");
    await app.driver.findElement(app.By.css("[data-testid=expense-dialog] button[type=submit]")).click();
    await waitForToast(app, "Đã ghi khoản chi vào hôm nay.");
    await waitForText(app, ".today-expenses .eod-panel-head small", /Đã chi 40\.000/);
    assert.deepEqual(query(data.dataHome, "SELECT category, amount FROM expenses ORDER BY id DESC LIMIT 1"), [{ category: "utilities", amount: 25000 }]);
  });

  test("the backup card's four states follow the newest row", async () => {
    await go(app, "5", ".today-backup");
    // F5 reloads the card; its tone and title must come to show `expected` within 5 s.
    const cardShows = async (expected) => {
      await app.driver.actions().sendKeys(Key.F5).perform();
      let seen;
      await waitFor(async () => {
        seen = [await app.driver.executeScript("return document.querySelector('.today-backup').dataset.tone"), await text(app, ".today-backup-title")];
        return JSON.stringify(seen) === JSON.stringify(expected);
      }, 5000, "the backup card").catch(() => {});
      assert.deepEqual(seen, expected);
    };
    execute(data.dataHome, "DELETE FROM backup_history");
    await cardShows(["warning", "Chưa có bản sao lưu"]);
    execute(data.dataHome, `INSERT INTO backup_history (file_name, location, status, operation, error_message, created_at)
      VALUES ('velm-x.sqlite3', '/tmp/x', 'failed', 'backup', 'Ổ đĩa đầy', '${localStamp(10 * DAY)}')`);
    await cardShows(["danger", "Lần sao lưu gần nhất thất bại"]);
    assert.equal(await text(app, ".today-backup-detail"), "Ổ đĩa đầy");
    const [made] = velmCmd(data.dataHome, [["backup_create", {}]]);
    backupCreatedAt(data.dataHome, made.id, localStamp(7 * DAY + 60_000));
    await cardShows(["warning", "Đã 7 ngày chưa sao lưu"]);
    backupCreatedAt(data.dataHome, made.id, localStamp(6 * DAY + 23 * 3_600_000));
    await cardShows(["safe", "Dữ liệu đã có bản sao lưu"]);
    assert.equal(await text(app, ".today-backup-file"), made.fileName);
  });

  test("the button and Ctrl+Shift+B together start one backup", async () => {
    await go(app, "5", ".today-backup");
    const before = query(data.dataHome, "SELECT COUNT(*) AS n FROM backup_history")[0].n;
    // Both in one turn of the page, so the first copy is surely still running.
    await app.driver.executeScript(`
      document.querySelector(".today-backup-actions .eod-button--primary").click();
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "B", code: "KeyB", ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true }));`);
    await waitForToast(app, /^Sao lưu thành công lúc \d\d:\d\d\.$/, 10000);
    await new Promise((r) => setTimeout(r, 800));
    assert.equal(query(data.dataHome, "SELECT COUNT(*) AS n FROM backup_history")[0].n, before + 1);
  });

  test("restore: lower case becomes upper case, Enter goes back, the button restores and the figures reload", async () => {
    await go(app, "5", ".today-backup");
    // The newest backup holds today's fixture; a sale made after it is undone by the restore.
    velmCmd(data.dataHome, [cashSale("cash", [{ productId: data.milk.id, quantity: 1, unitPrice: 30000 }])]);
    await app.driver.actions().sendKeys(Key.F5).perform();
    await waitForText(app, ".today-figures .eod-card:first-child .eod-card-value", /150\.000/);

    await app.driver.findElement(app.By.xpath("//button[contains(., 'Danh sách & phục hồi')]")).click();
    await app.driver.wait(async () => (await count(app, "[data-testid=backup-list-dialog] .today-backup-row button")) > 0, 5000);
    await app.driver.findElement(app.By.css("[data-testid=backup-list-dialog] .today-backup-row button")).click();
    await app.driver.wait(async () => (await count(app, "[data-testid=restore-dialog]")) === 1, 3000);
    const field = await app.driver.findElement(app.By.css("[data-testid=restore-confirmation]"));
    await field.sendKeys("phục hồi");
    assert.equal(await field.getAttribute("value"), "PHỤC HỒI");
    const submit = app.By.css("[data-testid=restore-dialog] button[type=submit]");
    assert.equal(await app.driver.findElement(submit).isEnabled(), true);
    await app.screenshot("today-restore-dialog");
    await field.sendKeys(Key.ENTER);
    await app.driver.wait(async () => (await count(app, "[data-testid=backup-list-dialog]")) === 1, 3000);
    assert.equal(await count(app, "[data-testid=restore-dialog]"), 0);

    await app.driver.findElement(app.By.css("[data-testid=backup-list-dialog] .today-backup-row button")).click();
    await app.driver.findElement(app.By.css("[data-testid=restore-confirmation]")).sendKeys("phục hồi");
    await app.driver.findElement(submit).click();
    await waitForToast(app, "Phục hồi thành công. Dữ liệu trên màn hình đã được cập nhật.", 15000);
    await waitForText(app, ".today-figures .eod-card:first-child .eod-card-value", /120\.000/);
    assert.ok(query(data.dataHome, "SELECT COUNT(*) AS n FROM backup_history WHERE operation = 'restore'")[0].n >= 1);
  });

  test("Reports: quick ranges, a line without cost, a 60-day chart and the printed report", async () => {
    await go(app, "6", ".reports-cards");
    const dates = () => app.driver.executeScript("return [...document.querySelectorAll('.reports-filter .date-input__field')].map((i) => i.value)");
    const [from, to] = await dates();
    const today = new Date();
    const iso = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
    // The date fields show day/month/year.
    const shown = (d) => iso(d).split("-").reverse().join("/");
    assert.equal(to, shown(today));
    assert.equal(from, shown(new Date(today.getFullYear(), today.getMonth(), today.getDate() - 6)));
    // The candy has no cost but was returned in full; a second candy sale keeps a unit without cost.
    assert.doesNotMatch(await text(app, ".reports-cards"), /Chưa đủ dữ liệu/);
    velmCmd(data.dataHome, [cashSale("cash", [{ productId: data.candy.id, quantity: 1, unitPrice: 5000 }])]);
    await app.driver.findElement(app.By.xpath("//button[normalize-space()='Tháng này']")).click();
    assert.equal((await dates())[0], shown(new Date(today.getFullYear(), today.getMonth(), 1)));
    await app.driver.findElement(app.By.css(".reports-submit")).click();
    await waitForText(app, ".reports-cards", /Chưa đủ dữ liệu/);
    assert.match(await text(app, ".reports-split"), /—/);
    assert.match(await text(app, ".reports-split"), /Chưa thể tính lãi vì có hàng đã bán nhưng chưa có giá vốn\./);
    assert.equal(await text(app, `.reports-table tr[data-date="${iso(today)}"] td:last-child`), "Chưa đủ giá vốn");
    await atBothSizes(app, "reports", { check: mainWider });

    // 60 days: the chart is at least 2,520 px wide and scrolls.
    await app.driver.executeScript(`
      const set = (input, value) => { Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value); input.dispatchEvent(new Event("input", { bubbles: true })); };
      const [f, t] = document.querySelectorAll(".reports-filter .date-input__field");
      set(f, arguments[0]); set(t, arguments[1]);`, shown(new Date(today.getFullYear(), today.getMonth(), today.getDate() - 59)), shown(today));
    await app.driver.findElement(app.By.css(".reports-submit")).click();
    await waitForText(app, ".reports-table-panel .eod-panel-head small", "60 ngày trong kỳ báo cáo");
    const [chartWidth, scrollBox] = await app.driver.executeScript(
      "const c = document.querySelector('[data-testid=report-chart]'); return [c.getBoundingClientRect().width, c.parentElement.scrollWidth > c.parentElement.clientWidth];");
    assert.ok(chartWidth >= 2520, `chart ${chartWidth}px`);
    assert.equal(scrollBox, true);
    // The chart scrolls inside its own panel; the page's main area never sideways.
    assert.deepEqual(await mainWider(app), []);

    const printed = printedFiles(data.dataHome).length;
    await app.driver.findElement(app.By.css(".reports-print")).click();
    const pdf = await nextPrint(app, data.dataHome, printed, 15000);
    const { pages, widthMm, heightMm } = pdfPages(pdf);
    assert.ok(Math.abs(widthMm - 210) < 1 && Math.abs(heightMm - 297) < 1, `${widthMm} x ${heightMm} mm`);
    assert.ok(pages >= 2, `${pages} pages for 60 rows`);
    renderPdf(pdf, "report-print", { dpi: 60, allPages: true });
    const textOut = pdfText(pdf);
    assert.doesNotMatch(textOut, /Bàn làm việc|Chọn kỳ báo cáo|Xem lịch sử bán hàng/);
    assert.match(textOut, /Chi tiết theo từng ngày/);
    // Every one of the 60 day rows is printed.
    assert.equal((textOut.match(/^\s*\d\d\/\d\d\/\d{4}\s+\d+\s/gm) ?? []).length, 60);
  });

  test("Workspace: status rows, the newest backup's label, and the confined reveal", async () => {
    await go(app, "7", "[data-testid=workspace-status]");
    const [made] = velmCmd(data.dataHome, [["backup_create", {}]]);
    await app.driver.executeScript("window.dispatchEvent(new CustomEvent('backup:completed'))");
    await waitFor(async () => /Tệp sao lưu nội bộ/.test(await text(app, "[data-testid=workspace-status]")), 5000, "the backup row");
    const rows = await texts(app, ".workspace-status-value");
    assert.match(rows[0], /^0\.1\.\d+ · Đang sử dụng$/);
    assert.equal(rows[1], "Đã kết nối · Có thể đồng bộ dữ liệu");
    assert.equal(rows[2], "Hoạt động bình thường · Đã đọc từ máy này");
    assert.match(rows[3], /^\d\d\/\d\d\/\d{4} \d\d:\d\d · Tệp sao lưu nội bộ$/);
    assert.equal(rows[4], "Chưa cấu hình · Cài đặt máy in trong Cài đặt");
    await atBothSizes(app, "workspace");

    // A restored history row may carry any location: the shell is asked for backups/<file name> only.
    execute(data.dataHome, `UPDATE backup_history SET location = '/etc/passwd' WHERE id = ${made.id}`);
    await app.driver.findElement(app.By.xpath("//button[contains(., 'Mở thư mục sao lưu')]")).click();
    // The folder handler of this test records what the shell asked it to open.
    const opened = await waitFor(() => fs.existsSync(data.revealLog) && fs.readFileSync(data.revealLog, "utf8").trim(), 5000, "the folder handler");
    const folder = opened.startsWith("file:") ? decodeURIComponent(new URL(opened).pathname) : opened;
    assert.equal(folder.replace(/\/$/, ""), fs.realpathSync(path.join(dataDir(data.dataHome), "backups")), opened);
    // And the shell itself refuses a name that leads out of the folder.
    const outside = await app.call("shell.opener.reveal", { paths: ["backups/../velm.sqlite3"] });
    assert.deepEqual(outside, { ok: false, error: "Tệp phục hồi không nằm trong thư mục sao lưu an toàn." });
    assert.ok(fs.existsSync(path.join(dataDir(data.dataHome), "backups", made.fileName)));
  });

  test("Settings backup list: filters, the success count, and a restore dialog whose Enter closes it", async () => {
    execute(data.dataHome, `INSERT INTO backup_history (file_name, location, status, operation, error_message, created_at)
      VALUES ('velm-failed.sqlite3', '/khác/velm-failed.sqlite3', 'failed', 'backup', 'Ổ đĩa đầy', '${localStamp(2 * DAY)}')`);
    await go(app, ",", ".settings-nav");
    await app.driver.findElement(app.By.css(".settings-nav [data-group=backup]")).click();
    await app.driver.wait(async () => (await count(app, "[data-testid=backup-settings-group]")) === 1, 3000);
    await atBothSizes(app, "settings-backup-group");
    await app.driver.findElement(app.By.xpath("//button[contains(., 'Xem danh sách bản sao lưu')]")).click();
    await app.driver.wait(async () => (await count(app, "[data-testid=backup-list-view]")) === 1, 3000);
    const successes = query(data.dataHome, "SELECT COUNT(*) AS n FROM backup_history WHERE status = 'success'")[0].n;
    const total = query(data.dataHome, "SELECT COUNT(*) AS n FROM backup_history")[0].n;
    assert.equal(await text(app, "[data-testid=backup-success-count]"), `${successes} bản thành công`);
    assert.equal(await count(app, ".backup-table tbody tr[data-backup-id]"), total);
    await choose(app, ".backup-list-filters select", "failed");
    await waitFor(async () => (await count(app, ".backup-table tbody tr[data-backup-id]")) === total - successes, 3000, "failed rows only");
    assert.equal(await text(app, "[data-testid=backup-success-count]"), `${successes} bản thành công`);
    await app.driver.findElement(app.By.css(".backup-list-filters input[type=search]")).sendKeys("không có");
    await waitForText(app, ".backup-table-empty strong", "Không có bản sao lưu phù hợp");
    await choose(app, ".backup-list-filters select", "all");
    await app.driver.findElement(app.By.css(".backup-list-filters input[type=search]")).clear();
    await app.driver.findElement(app.By.css(".backup-list-filters input[type=search]")).sendKeys("velm-sao-luu");
    await waitFor(async () => (await count(app, ".backup-table tbody tr[data-backup-id]")) > 0, 3000, "rows by file name");
    await atBothSizes(app, "settings-backup-list");

    const restores = query(data.dataHome, "SELECT COUNT(*) AS n FROM backup_history WHERE operation = 'restore'")[0].n;
    await app.driver.findElement(app.By.xpath("//tbody//button[contains(., 'Phục hồi')]")).click();
    await app.driver.wait(async () => (await count(app, "[data-testid=settings-restore-dialog]")) === 1, 3000);
    assert.equal(await app.driver.executeScript("return document.activeElement.textContent"), "Hủy");
    await app.driver.findElement(app.By.css("[data-testid=settings-restore-dialog] input[type=checkbox]")).click();
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    await app.driver.wait(async () => (await count(app, "[data-testid=settings-restore-dialog]")) === 0, 3000);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(query(data.dataHome, "SELECT COUNT(*) AS n FROM backup_history WHERE operation = 'restore'")[0].n, restores);
    // Esc with no dialog goes back to the Settings page.
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await app.driver.wait(async () => (await count(app, "[data-testid=backup-settings-group]")) === 1, 3000);
  });

  test("keyboard only: Tab reaches the Today buttons, Enter opens the backup list, F4 prints", async () => {
    await go(app, "5", ".today-backup");
    await app.driver.executeScript("document.activeElement?.blur()");
    let found = false;
    for (let i = 0; i < 60 && !found; i++) {
      await app.driver.actions().sendKeys(Key.TAB).perform();
      found = /Danh sách & phục hồi/.test(await app.driver.executeScript("return document.activeElement?.textContent ?? ''"));
    }
    assert.ok(found, "Tab never reached the backup list button");
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    await app.driver.wait(async () => (await count(app, "[data-testid=backup-list-dialog]")) === 1, 3000);
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await app.driver.wait(async () => (await count(app, "[data-testid=backup-list-dialog]")) === 0, 3000);
    // F4 prints the page on A4 portrait through the shell's print service.
    const printed = printedFiles(data.dataHome).length;
    await app.driver.executeScript("document.activeElement?.blur()");
    await app.driver.actions().sendKeys(Key.F4).perform();
    const { widthMm, heightMm } = pdfPages(await nextPrint(app, data.dataHome, printed, 15000));
    assert.ok(Math.abs(widthMm - 210) < 1 && Math.abs(heightMm - 297) < 1, `${widthMm} x ${heightMm} mm`);
  });
});
