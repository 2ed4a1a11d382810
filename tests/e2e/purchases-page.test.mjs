// The Purchases page in the real window: scanning into lines, the Enter rule,
// a line without a cost, an unpaid receipt landing in the supplier's book,
// the history with its filters and detail, pictures that fail quietly, and a
// receipt entered with the keyboard alone. The missing picture stands alone;
// from the scan on the tests are one chained scenario on one receipt form,
// each going on from the lines, receipts and costs the ones before left.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { Key } from "selenium-webdriver";
import { waitForToast } from "./harness.mjs";
import {
  activeId, atBothSizes, blur, chord, clickText, count, databaseFile, freshDataHome, imagesDir, mainWider, press, productInput, query, removeFolder, scan,
  startOnPage, text, texts, waitFor, waitForText,
} from "./support.mjs";

// First-run catalogue: "Nước suối chai 500ml" (8935049501555, cost 4.200 đ, 72 in stock);
// "Nước ngọt có ga lon" and "Nước mắm chai 750ml" also hold "nước".
const WATER = "8935049501555";
const CTRL = Key.CONTROL;

const lines = (app) =>
  app.driver.executeScript(`return [...document.querySelectorAll(".purchase-table tbody tr")].map((row) => ({
    name: row.querySelector(".purchase-line-product strong").textContent,
    quantity: row.querySelector("input[id^=purchase-quantity-]").value,
    cost: row.querySelector("input[id^=purchase-cost-]").value,
    invalid: row.classList.contains("is-invalid"),
    total: row.querySelector(".purchase-line-total").textContent,
  }))`);

const isDisabled = (app, selector) =>
  app.driver.executeScript("return document.querySelector(arguments[0])?.disabled ?? null", selector);

async function searchFor(app, textToType) {
  await app.driver.executeScript("const f = document.getElementById('purchase-product-search'); f.focus(); f.select();");
  await press(app, textToType);
}

describe("purchases page", () => {
  let app;
  let dataHome;
  before(async () => {
    const seeded = freshDataHome("velm-purchases-", [
      ["product_create", productInput("Kẹo dẻo trái cây", { barcode: "8930000000017" })],
      ["product_create", productInput("Trà xanh hộp giấy", { cost: 7000, picture: true })],
      ["product_create", productInput("Trà sữa hộp giấy", { cost: 8000, picture: true })],
    ]);
    dataHome = seeded.dataHome;
    // A restored older backup can lack a picture file: one read fails, the page must not.
    // Files are named by a random uuid: the row says which file is the second tea's.
    const pictureId = Number(seeded.answers[2].images[0].id);
    const [row] = query(dataHome, `SELECT storage_name FROM product_images WHERE id = ${pictureId}`);
    assert.ok(row, "the picture row of the second tea");
    fs.rmSync(path.join(imagesDir(dataHome), row.storage_name));
    app = await startOnPage(dataHome, "3", "purchase-product-search");
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("a missing picture keeps its placeholder and the list loads", async () => {
    await searchFor(app, "hộp giấy");
    await waitFor(async () => (await count(app, ".purchase-hit")) === 2, 5000, "two tea hits");
    await waitFor(async () => (await count(app, ".purchase-hit img")) === 1, 5000, "the one good picture");
    const placeholders = await texts(app, ".purchase-hit .purchase-picture-emoji");
    assert.deepEqual(placeholders, ["📦"]);
    assert.equal(await count(app, ".notice--error"), 0);
  });

  test("a scan and Enter adds; a second scan makes 2; several hits add nothing", async () => {
    await searchFor(app, "");
    await app.driver.executeScript("document.getElementById('purchase-product-search').value === '' || 0");
    await chord(app, [CTRL], "a");
    await press(app, Key.DELETE);
    await scan(app, WATER);
    await waitFor(async () => (await lines(app)).length === 1, 3000, "one line");
    assert.equal(await activeId(app), "purchase-product-search");
    assert.equal(await app.driver.executeScript("return document.getElementById('purchase-product-search').value"), "");
    await scan(app, WATER);
    await waitFor(async () => (await lines(app))[0]?.quantity === "2", 3000, "quantity 2");
    assert.deepEqual((await lines(app)).map((l) => [l.name, l.quantity, l.cost, l.total]),
      [["Nước suối chai 500ml", "2", "4.200", "8.400 đ"]]);

    await searchFor(app, "nước");
    await waitFor(async () => (await count(app, ".purchase-hit")) === 3, 3000, "three hits");
    await press(app, Key.ENTER);
    await new Promise((r) => setTimeout(r, 200));
    assert.equal((await lines(app)).length, 1);
    assert.equal(await app.driver.executeScript("return document.getElementById('purchase-product-search').value"), "nước");
  });

  test("a product without a cost makes its line invalid and blocks Nhập kho", async () => {
    await searchFor(app, "kẹo dẻo");
    await press(app, Key.ENTER); // the one hit
    await waitFor(async () => (await lines(app)).length === 2, 3000, "the sweets line");
    const sweets = (await lines(app))[1];
    assert.deepEqual([sweets.cost, sweets.invalid, sweets.total], ["", true, "—"]);
    assert.match(await text(app, ".purchase-table tbody tr:nth-child(2)"), /Cần nhập giá hợp lệ/);
    assert.equal(await isDisabled(app, ".purchase-submit"), true);
    assert.equal(await text(app, ".purchase-total-amount"), "—");
    assert.equal(await text(app, ".purchase-invalid-note"), "Còn 1 dòng chưa hợp lệ. Hãy kiểm tra số lượng và giá mua.");
    await atBothSizes(app, "purchases-invalid-line", { check: mainWider });
  });

  test("an unpaid receipt lands in the supplier's book; the toast shows code and total", async () => {
    const sweetsId = query(dataHome, "SELECT id FROM products WHERE name = 'Kẹo dẻo trái cây'")[0].id;
    await app.driver.executeScript(`document.getElementById('purchase-cost-${sweetsId}').focus()`);
    await press(app, "1500");
    await waitFor(async () => !(await isDisabled(app, ".purchase-submit")), 3000, "Nhập kho enabled");
    await app.driver.findElement(app.By.id("purchase-supplier")).sendKeys("Đại lý Phúc An");
    await clickText(app, ".purchase-choice", "Chưa trả");
    await waitForText(app, ".purchase-unpaid-note", "Số tiền sẽ được ghi vào Nợ nhà cung cấp trong Sổ nợ.");
    assert.equal(await text(app, ".purchase-total-amount"), "9.900 đ");
    await chord(app, [CTRL], Key.ENTER);
    await waitFor(async () => (await count(app, "#purchase-confirm")) === 1, 3000, "the confirm dialog");
    assert.equal(await app.driver.executeScript("return document.activeElement.textContent"), "Xác nhận nhập kho");
    assert.match(await text(app, "#purchase-confirm"), /Bạn sắp nhập 3 sản phẩm từ 2 mặt hàng/);
    await atBothSizes(app, "purchases-confirm", { check: mainWider });
    await press(app, Key.ENTER);
    await waitForToast(app, "Đã nhập kho thành công PN-000001 · 9.900 đ");
    assert.equal(await count(app, "#purchase-confirm"), 0);
    assert.equal((await lines(app)).length, 0);
    assert.equal(await app.driver.executeScript("return document.querySelector('.purchase-choice.is-chosen').textContent"), "Đã trả");

    const [receipt] = query(dataHome, "SELECT code, total, payment_status FROM purchase_receipts");
    assert.deepEqual(receipt, { code: "PN-000001", total: 9900, payment_status: "unpaid" });
    const [book] = query(dataHome, "SELECT name, balance FROM supplier_accounts");
    assert.deepEqual(book, { name: "Đại lý Phúc An", balance: 9900 });
    // The list was loaded again: the raised stock shows in the hits.
    await searchFor(app, WATER);
    await waitFor(async () => /Tồn 74 Chai/.test((await text(app, ".purchase-hit")) ?? ""), 3000, "stock 74");
  });

  test("a visit shows what the database holds, a change made outside the window too", async () => {
    // Another program on the same file: the window's own calls never heard of it.
    execFileSync("sqlite3", [databaseFile(dataHome), `UPDATE products SET latest_cost = 4300 WHERE barcode = '${WATER}'`]);
    await chord(app, [CTRL], "4");
    await waitFor(async () => (await count(app, ".debts-page")) === 1, 5000, "the Debts page");
    await chord(app, [CTRL], "3");
    await waitFor(async () => (await count(app, '.purchases-page[aria-busy="false"]')) === 1, 10000, "the Purchases page loaded");
    await searchFor(app, WATER);
    await waitFor(async () => /4\.300 đ/.test((await text(app, ".purchase-hit")) ?? ""), 3000, "the new cost");
    // Nothing changed since: the next visit shows the same.
    await chord(app, [CTRL], "4");
    await waitFor(async () => (await count(app, ".debts-page")) === 1, 5000, "the Debts page");
    await chord(app, [CTRL], "3");
    await waitFor(async () => (await count(app, '.purchases-page[aria-busy="false"]')) === 1, 10000, "the Purchases page loaded");
    await searchFor(app, WATER);
    await waitFor(async () => /4\.300 đ/.test((await text(app, ".purchase-hit")) ?? ""), 3000, "the same cost");
  });

  test("the history: filters, the detail panel, and a search that drops the shown receipt", async () => {
    await clickText(app, ".purchase-header button", "Xem lịch sử nhập");
    await waitFor(async () => (await count(app, ".purchase-history-table tbody tr")) === 1, 5000, "one receipt");
    assert.match(await text(app, ".purchase-history-table tbody tr"), /PN-000001.*Đại lý Phúc An.*2 mặt hàng.*3 sản phẩm.*9\.900 đ.*Chưa trả/);
    await app.driver.findElement(app.By.css(".purchase-history-table tbody tr td:nth-child(3)")).click();
    await waitForText(app, ".purchase-detail-code", "PN-000001");
    assert.match(await text(app, ".purchase-detail"), /Kẹo dẻo trái cây1 Gói × 1\.500 đ1\.500 đ/);
    await atBothSizes(app, "purchases-history", { check: mainWider });

    await app.driver.findElement(app.By.css("#purchase-filter-status option[value=paid]")).click();
    await clickText(app, ".purchase-filters button", "Tìm phiếu");
    await waitForText(app, ".purchase-history-list .page-empty strong", "Chưa có phiếu nhập phù hợp");
    assert.match(await text(app, ".purchase-detail"), /Chọn một phiếu để xem/);
    await clickText(app, ".purchase-filters button", "Xóa lọc");
    assert.equal(await app.driver.executeScript("return document.getElementById('purchase-filter-status').value"), "");
    assert.equal(await count(app, ".purchase-history-table tbody tr"), 0); // the list stays until a search
    await press(app, Key.ESCAPE);
    await waitFor(async () => (await count(app, "#purchase-product-search")) === 1, 3000, "back to the create view");
  });

  test("keyboard only: F2, scan, F5 for the cost, Ctrl+Enter, Enter", async () => {
    await blur(app);
    await press(app, Key.F2);
    assert.equal(await activeId(app), "purchase-product-search");
    await chord(app, [CTRL], "a"); // the stock check above left its text
    await scan(app, "8930000000017");
    await waitFor(async () => (await lines(app)).length === 1, 3000, "the line");
    // The cost is 1.500 now: the stored receipt updated the latest cost.
    assert.equal((await lines(app))[0].cost, "1.500");
    await blur(app);
    await press(app, "+");
    await waitFor(async () => (await lines(app))[0].quantity === "2", 3000, "quantity 2 by +");
    await press(app, Key.F5);
    assert.match(await activeId(app), /^purchase-cost-/);
    await chord(app, [CTRL], "a");
    await press(app, "2000");
    await chord(app, [CTRL], Key.ENTER);
    await waitFor(async () => (await count(app, "#purchase-confirm")) === 1, 3000, "the confirm dialog");
    await press(app, Key.ENTER);
    await waitForToast(app, "Đã nhập kho thành công PN-000002 · 4.000 đ");
    const [second] = query(dataHome, "SELECT payment_status FROM purchase_receipts WHERE code = 'PN-000002'");
    assert.equal(second.payment_status, "paid");
  });
});
