// The Products page's list view in the real window on the seed catalogue:
// counts, filters, paging, the keyword, the stock dialog, stop selling, and
// the keyboard-only paths (no mouse event in those). One chained scenario:
// each test goes on from the catalogue, the filters and the focused card the
// ones before left (the five added products make the third page, the
// keyboard tests go on from one another's active card).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { startProgram, waitForToast } from "./harness.mjs";
import {
  activeId, atBothSizes, choose, chord, count, gone, must, openProducts, press, productInput, productsProblems, queryText, text, texts, waitForFocus,
  waitFor, waitForText,
} from "./support.mjs";

const summary = async (app) =>
  app.driver.executeScript(`
    const value = (key) => Number(document.querySelector('[data-summary="' + key + '"] strong').textContent);
    return { total: value("total"), low: value("low"), out: value("out"),
             matches: document.querySelector(".products-summary__matches").textContent };`);

const cardNames = (app) => texts(app, ".product-card .product-card__title strong");
const activeCardName = (app) =>
  app.driver.executeScript("return document.activeElement?.closest('.product-card')?.querySelector('.product-card__title strong')?.textContent ?? null");

async function typeKeyword(app, keyword) {
  const field = await app.driver.findElement(app.By.id("product-keyword"));
  await field.sendKeys(Key.chord(Key.CONTROL, "a"));
  await field.sendKeys(Key.BACK_SPACE);
  if (keyword !== "") await field.sendKeys(keyword);
  await app.driver.wait(async () => (await field.getAttribute("value")) === keyword, 3000);
  // The cards follow the field a frame later.
  await waitFor(async () => (await count(app, '.products-list[aria-busy="false"]')) === 1, 3000, "the cards of the keyword");
}

describe("products list", () => {
  let app;
  before(async () => {
    app = await startProgram();
    await openProducts(app);
  });
  after(async () => {
    await app?.stop();
  });

  test("the seed catalogue: counts, the two filters and the stopped product", async () => {
    assert.deepEqual(await summary(app), { total: 12, low: 3, out: 1, matches: "Đang hiển thị 12 kết quả phù hợp" });
    assert.equal(await text(app, ".products-page-label"), "Trang 1 / 2");
    assert.equal((await cardNames(app)).length, 8);
    // Newest first: the last seed product leads.
    assert.equal((await cardNames(app))[0], "Đường trắng tinh luyện");

    const cases = [
      ["stock-filter", "low", ["Đường trắng tinh luyện", "Bánh phủ ca cao hộp 12 cái", "Nước ngọt có ga lon"]],
      ["stock-filter", "out", ["Bánh quy bơ"]],
      ["stock-filter", "inactive", ["Dầu ăn chai 1 lít"]],
      ["stock-filter", "all", null],
      ["sale-filter", "inactive", ["Dầu ăn chai 1 lít"]],
      ["sale-filter", "active", null],
    ];
    for (const [select, value, names] of cases) {
      // The select's own keyboard handling differs between engines: set it as a user's choice does.
      await choose(app, `#${select}`, value);
      if (names) assert.deepEqual(await cardNames(app), names, `${select} ${value}`);
    }
    assert.equal((await summary(app)).matches, "Đang hiển thị 11 kết quả phù hợp");
    assert.equal(await text(app, ".products-page-label"), "Trang 1 / 2");
    await choose(app, "#sale-filter", "inactive");
    // A stopped product keeps its card, its badge and "Xem / sửa".
    assert.equal(await text(app, ".product-card .product-badge"), "Ngừng bán");
    assert.equal(await text(app, ".product-card__actions button"), "Xem / sửa");
    await app.driver.findElement(app.By.xpath("//button[text()='Xóa lọc']")).click();
    assert.equal((await summary(app)).matches, "Đang hiển thị 12 kết quả phù hợp");
    await atBothSizes(app, "products-list", { check: productsProblems });
  });

  test("the keyword matches name, code and barcode with Vietnamese letters as typed", async () => {
    const cases = [
      ["nước", ["Nước mắm chai 750ml", "Nước suối chai 500ml", "Nước ngọt có ga lon"]],
      ["NƯỚC SUỐI", ["Nước suối chai 500ml"]],
      ["nuoc", []],
      ["đường", ["Đường trắng tinh luyện", "Sữa tươi có đường"]],
      ["cpg7ht", ["Cà phê hòa tan"]],
      ["8934673576418", ["Sữa tươi có đường"]],
    ];
    for (const [keyword, names] of cases) {
      await typeKeyword(app, keyword);
      assert.deepEqual(await cardNames(app), names, keyword);
    }
    await typeKeyword(app, "nuoc");
    await waitForText(app, ".products-empty strong", "Không tìm thấy hàng hóa");
    await atBothSizes(app, "products-list-empty", { check: productsProblems });
    await app.driver.findElement(app.By.xpath("//button[text()='Xóa bộ lọc']")).click();
    assert.equal((await cardNames(app)).length, 8);
  });

  test("five more products make three pages; the last holds one card; a filter returns to page 1", async () => {
    for (let i = 1; i <= 5; i++) await must(app, "product_create", productInput(`Kẹo dẻo vị ${i}`, { price: 15000, cost: 10000, stock: 40, lowStock: 5 }));
    await openProducts(app);
    assert.equal(await text(app, ".products-page-label"), "Trang 1 / 3");
    const next = await app.driver.findElement(app.By.xpath("//button[text()='Trang sau']"));
    await next.click();
    await next.click();
    await waitForText(app, ".products-page-label", "Trang 3 / 3");
    assert.deepEqual(await cardNames(app), ["Mì ăn liền gói 200g"]);
    assert.equal(await text(app, ".products-paging > span"), "Hiển thị 1 / 17 sản phẩm");
    assert.equal(await next.isEnabled(), false);
    await choose(app, "#stock-filter", "all");
    await typeKeyword(app, "k");
    await waitForText(app, ".products-page-label", /^Trang 1 \//);
    await typeKeyword(app, "");
  });

  test("the stock dialog refuses a blank and a short reason and keeps itself; a count moves the stock", async () => {
    const grid = await app.driver.findElement(app.By.id("product-card-grid"));
    const first = await grid.findElement(app.By.css(".product-card"));
    const name = await app.driver.executeScript("return arguments[0].querySelector('.product-card__title strong').textContent", first);
    const id = Number(await first.getAttribute("data-product-id"));
    await first.findElement(app.By.xpath(".//button[text()='Cập nhật tồn']")).click();
    await waitForText(app, ".product-dialog h2", "Cập nhật số lượng thực tế");
    await waitForFocus(app, "actual-stock");
    const stockBefore = Number(queryText(app.dataHome, `SELECT stock FROM products WHERE id = ${id}`));

    const counted = await app.driver.findElement(app.By.id("actual-stock"));
    await counted.sendKeys(Key.chord(Key.CONTROL, "a"));
    await counted.sendKeys(String(stockBefore + 7));
    await waitForText(app, ".stock-dialog__change strong", "+7 gói");
    const reason = await app.driver.findElement(app.By.id("stock-reason"));
    await reason.sendKeys("   ");
    await app.driver.findElement(app.By.xpath("//button[text()='Lưu cập nhật']")).click();
    await waitForText(app, ".product-dialog .product-form-error", "Vui lòng nhập lý do điều chỉnh để lưu dấu vết.");
    await reason.sendKeys(Key.chord(Key.CONTROL, "a"));
    await reason.sendKeys("ab");
    await app.driver.findElement(app.By.xpath("//button[text()='Lưu cập nhật']")).click();
    await waitForText(app, ".product-dialog .product-form-error", "Lý do điều chỉnh phải có ít nhất 3 ký tự.");
    assert.equal(await text(app, ".product-dialog h2"), "Cập nhật số lượng thực tế");
    assert.equal(queryText(app.dataHome, `SELECT count(*) FROM inventory_movements WHERE product_id = ${id} AND movement_type = 'adjustment'`), "0");
    await atBothSizes(app, "products-stock-dialog", { check: productsProblems });

    await reason.sendKeys(Key.chord(Key.CONTROL, "a"));
    await reason.sendKeys("Kiểm đếm cuối ngày");
    await app.driver.findElement(app.By.xpath("//button[text()='Lưu cập nhật']")).click();
    await waitForToast(app, `Đã cập nhật tồn kho ${name}.`);
    await gone(app, ".product-dialog");
    assert.equal(queryText(app.dataHome, `SELECT stock FROM products WHERE id = ${id}`), String(stockBefore + 7));
    assert.equal(
      queryText(app.dataHome, `SELECT quantity_before, quantity_after, quantity_delta, reason FROM inventory_movements
                WHERE product_id = ${id} AND movement_type = 'adjustment'`),
      `${stockBefore}|${stockBefore + 7}|7|Kiểm đếm cuối ngày`);
    assert.equal(await activeCardName(app), name);
  });

  test("stopping three ticked products and resuming one: counts and toasts", async () => {
    const active = async () => Number(queryText(app.dataHome, "SELECT count(*) FROM products WHERE status = 'active'"));
    const activeBefore = await active();
    const ticks = await app.driver.findElements(app.By.css(".product-card__tick input"));
    for (const tick of ticks.slice(0, 3)) await tick.click();
    await waitForText(app, ".products-bulk-bar strong", "Đã chọn 3 sản phẩm");
    await app.driver.findElement(app.By.css(".products-bulk-bar .products-danger")).click();
    await waitForText(app, ".product-dialog h2", "Ngừng bán 3 sản phẩm?");
    assert.equal(await app.driver.executeScript("return document.activeElement.textContent"), "Quay lại");
    await atBothSizes(app, "products-stop-dialog", { check: productsProblems });
    await app.driver.findElement(app.By.xpath("//button[text()='Xác nhận ngừng bán']")).click();
    await waitForToast(app, "Đã ngừng bán 3 sản phẩm.");
    assert.equal(await active(), activeBefore - 3);
    assert.equal(await text(app, ".products-bulk-bar"), null);
    await choose(app, "#sale-filter", "inactive");
    assert.equal((await cardNames(app)).length, 4);

    // Resume one from its form.
    const stopped = await app.driver.findElement(app.By.css(".product-card"));
    await stopped.findElement(app.By.xpath(".//button[text()='Xem / sửa']")).click();
    await waitForText(app, ".product-form h2", "Sửa hàng hóa");
    await app.driver.findElement(app.By.xpath("//label[normalize-space()='Đang bán']/input")).click();
    await app.driver.findElement(app.By.xpath("//button[starts-with(normalize-space(), 'Lưu thay đổi')]")).click();
    await waitForToast(app, "Đã lưu thay đổi hàng hóa.");
    assert.equal(await active(), activeBefore - 2);
    assert.equal((await cardNames(app)).length, 3);
    await choose(app, "#sale-filter", "all");
  });

  test("keyboard only: F2, typing, Tab to the cards, arrows and Enter open a product; Esc comes back", async () => {
    await press(app, Key.F2);
    assert.equal(await activeId(app), "product-keyword");
    await press(app, "nước");
    await app.driver.wait(async () => (await cardNames(app)).length === 3, 3000);
    // Search field, two filters, "Xóa lọc", then the card grid's one tab stop.
    await press(app, Key.TAB, Key.TAB, Key.TAB, Key.TAB, Key.HOME);
    assert.equal(await activeCardName(app), "Nước mắm chai 750ml");
    await press(app, Key.ARROW_DOWN, Key.ARROW_DOWN);
    assert.equal(await activeCardName(app), "Nước ngọt có ga lon");
    await press(app, Key.ARROW_UP);
    assert.equal(await activeCardName(app), "Nước suối chai 500ml");
    await press(app, Key.ENTER);
    await waitForText(app, ".product-form h2", "Sửa hàng hóa");
    await waitForFocus(app, "product-name-input");
    assert.equal(await app.driver.findElement(app.By.id("product-name-input")).getAttribute("value"), "Nước suối chai 500ml");
    await press(app, Key.ESCAPE);
    await waitForText(app, ".products-header h2", "Quản lý hàng hóa");
    await app.driver.wait(async () => (await activeCardName(app)) === "Nước suối chai 500ml", 3000);
  });

  test("keyboard only: F6 opens the stock dialog for the active card, Esc closes it", async () => {
    await press(app, Key.F6);
    await waitForText(app, ".product-dialog h2", "Cập nhật số lượng thực tế");
    await waitForFocus(app, "actual-stock");
    assert.match(await text(app, ".stock-dialog__product strong"), /^Nước suối chai 500ml$/);
    await chord(app, [Key.CONTROL], "a");
    await press(app, "80", Key.TAB);
    await waitForFocus(app, "stock-reason");
    await press(app, "Đếm lại kệ");
    await app.driver.wait(async () => (await app.driver.executeScript(
      "return document.getElementById('stock-reason')?.value")) === "Đếm lại kệ", 3000, "the reason was not typed");
    await press(app, Key.TAB, Key.TAB, Key.ENTER);
    await waitForToast(app, "Đã cập nhật tồn kho Nước suối chai 500ml.", 10000);
    assert.equal(queryText(app.dataHome, "SELECT stock FROM products WHERE name = 'Nước suối chai 500ml'"), "80");
    await app.driver.wait(async () => (await activeCardName(app)) === "Nước suối chai 500ml", 3000);
    await press(app, Key.F6);
    await waitForText(app, ".product-dialog h2", "Cập nhật số lượng thực tế");
    await press(app, Key.ESCAPE);
    await gone(app, ".product-dialog");
    await app.driver.wait(async () => (await activeCardName(app)) === "Nước suối chai 500ml", 3000);
  });

  test("keyboard only: Space ticks, Delete asks for the active card alone, Enter on Quay lại keeps it, then it stops", async () => {
    await press(app, Key.ARROW_DOWN, Key.SPACE, Key.ARROW_UP);
    await waitForText(app, ".products-bulk-bar strong", "Đã chọn 1 sản phẩm");
    await press(app, Key.DELETE);
    await waitForText(app, ".product-dialog h2", "Ngừng bán sản phẩm này?");
    await app.driver.wait(async () => (await text(app, ":focus")) === "Quay lại", 3000);
    await press(app, Key.ENTER);
    await gone(app, ".product-dialog");
    await waitForText(app, ".products-bulk-bar strong", "Đã chọn 1 sản phẩm");
    // Delete inside the search field edits the text.
    await press(app, Key.F2, Key.END, Key.BACK_SPACE, Key.HOME, Key.DELETE);
    assert.equal(await app.driver.findElement(app.By.id("product-keyword")).getAttribute("value"), "ướ");
    assert.equal(await text(app, ".product-dialog"), null);
    await chord(app, [Key.CONTROL], "a");
    await press(app, "nước");
    // The bulk bar's two buttons stand between the filters and the cards now.
    await press(app, Key.TAB, Key.TAB, Key.TAB, Key.TAB, Key.TAB, Key.TAB);
    const target = await activeCardName(app);
    assert.equal(target, "Nước suối chai 500ml");
    await press(app, Key.DELETE);
    await waitForText(app, ".product-dialog h2", "Ngừng bán sản phẩm này?");
    await app.driver.wait(async () => (await text(app, ":focus")) === "Quay lại", 3000);
    await press(app, Key.TAB, Key.ENTER);
    await waitForToast(app, "Đã ngừng bán 1 sản phẩm.");
    assert.equal(queryText(app.dataHome, `SELECT status FROM products WHERE name = '${target}'`), "inactive");
    assert.equal(await text(app, ".products-bulk-bar"), null);
  });

  test("F1 lists the page's shortcuts, Delete among them", async () => {
    await press(app, Key.F1);
    await waitForText(app, "#shortcut-help-title", "Hàng hóa");
    const labels = await texts(app, ".shortcut-help-row > span:first-child");
    for (const label of ["Tìm hoặc quét hàng", "Thêm hàng hóa", "Cập nhật tồn kho", "Ngừng bán sản phẩm đã chọn (có xác nhận)"]) {
      assert.ok(labels.includes(label), `${label} in ${labels}`);
    }
    await press(app, Key.ESCAPE);
    await gone(app, ".shortcut-help-dialog");
  });
});

