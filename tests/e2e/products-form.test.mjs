// The product form in the real window: a product with two pictures, a
// cover and two conversion units, then edited; the rows and the files in the
// data folder are checked after each save. Then the keyboard-only create, a
// picture that cannot be read and one of too many pixels. One chained
// scenario: the edit and the unreadable pictures work on the product the
// first test made, and the page count counts the products the earlier ones
// added.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Key } from "selenium-webdriver";
import { startProgram, waitForToast } from "./harness.mjs";
import { greyPngPicture, pngPicture } from "./pictures.mjs";
import {
  activeId, atBothSizes, choose, chord, clickInView, gone, imagesDir, openProducts, press, productsProblems, queryText, removeFolder, text, texts,
  waitForFocus, waitForText,
} from "./support.mjs";

const byText = (app, tag, label) => app.driver.findElement(app.By.xpath(`//${tag}[normalize-space()='${label}']`));
// The form's sticky submit bar may cover an element scrolled just into view: each is centred first.
const click = async (app, tag, label) => clickInView(app, await byText(app, tag, label));
/** A button whose label is followed by its key hint. */
const clickHinted = async (app, label) =>
  clickInView(app, await app.driver.findElement(app.By.xpath(`//button[starts-with(normalize-space(), '${label}') and .//kbd]`)));
const value = (app, id) => app.driver.executeScript("return document.getElementById(arguments[0]).value", id);

/** Replaces a field's text by typing, as a user does. */
async function retype(app, id, typed) {
  const field = await app.driver.findElement(app.By.id(id));
  await clickInView(app, field);
  await field.sendKeys(Key.chord(Key.CONTROL, "a"));
  await field.sendKeys(Key.BACK_SPACE);
  await field.sendKeys(typed);
}

const filesIn = (app) => (fs.existsSync(imagesDir(app.dataHome)) ? fs.readdirSync(imagesDir(app.dataHome)).sort() : []);

describe("product form", () => {
  let app;
  let folder;
  const pictures = [];
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), "velm-pictures-"));
    for (const [name, red] of [["tra-xanh-1.png", 30], ["tra-xanh-2.png", 200]]) {
      const file = path.join(folder, name);
      fs.writeFileSync(file, pngPicture(320, 240, { red, noise: 40, seed: red }));
      pictures.push(file);
    }
    app = await startProgram();
    await openProducts(app);
  });
  after(async () => {
    await app?.stop();
    removeFolder(folder);
  });

  test("creates a product with two pictures, the second as cover, and two conversion units", async () => {
    await clickHinted(app, "Thêm hàng hóa");
    await waitForText(app, ".product-form h2", "Thêm hàng hóa");
    await waitForFocus(app, "product-name-input");
    assert.equal(await value(app, "product-code"), "Hệ thống tự sinh sau khi lưu");
    await app.driver.findElement(app.By.id("product-name-input")).sendKeys("Trà xanh đóng chai 350ml");
    assert.equal(await value(app, "product-code"), "TXDC350M-1");

    await app.driver.findElement(app.By.id("product-images-input")).sendKeys(pictures.join("\n"));
    await app.driver.wait(async () => (await texts(app, ".product-form__pictures img")).length === 2, 5000);
    await click(app, "button", "Chọn làm ảnh đại diện");
    assert.deepEqual(await texts(app, ".product-form__cover-mark"), ["Ảnh đại diện"]);
    assert.equal(
      await app.driver.executeScript("return [...document.querySelectorAll('.product-form__pictures li')].findIndex((li) => li.classList.contains('is-cover'))"),
      1);

    // The unit dialog: a name with the key of a stored unit picks that unit.
    const unitsBefore = queryText(app.dataHome, "SELECT count(*) FROM units");
    await click(app, "button", "Thêm mới");
    await waitForText(app, ".product-dialog h2", "Thêm đơn vị tính");
    await waitForFocus(app, "new-unit");
    await app.driver.findElement(app.By.id("new-unit")).sendKeys(" hop ");
    await atBothSizes(app, "products-unit-dialog", { check: productsProblems });
    await click(app, "button", "Thêm đơn vị");
    await gone(app, ".product-dialog");
    assert.equal(await value(app, "product-unit"), "Hộp");
    assert.equal(queryText(app.dataHome, "SELECT count(*) FROM units"), unitsBefore);
    await choose(app, "#product-unit", "Chai");

    await retype(app, "product-sale-price", "10000");
    await retype(app, "product-latest-cost", "7500");
    await retype(app, "product-stock", "48");
    await click(app, "button", "Thêm đơn vị quy đổi");
    await click(app, "button", "Thêm đơn vị quy đổi");
    assert.equal(await text(app, ".product-form__section:last-child > .products-secondary"), null);
    await app.driver.findElement(app.By.id("conversion-unit-0")).sendKeys("Lốc");
    await retype(app, "conversion-factor-0", "6");
    assert.equal(await value(app, "conversion-price-0"), "60.000");
    await app.driver.findElement(app.By.id("conversion-unit-1")).sendKeys("Thùng");
    await retype(app, "conversion-factor-1", "24");
    assert.equal(await value(app, "conversion-price-1"), "240.000");
    await retype(app, "conversion-price-1", "230000");
    await atBothSizes(app, "products-form-create", { check: productsProblems, scrolled: true });

    const before = filesIn(app);
    await clickHinted(app, "Lưu hàng hóa");
    await waitForToast(app, "Đã thêm Trà xanh đóng chai 350ml.");
    const id = Number(queryText(app.dataHome, "SELECT id FROM products WHERE name = 'Trà xanh đóng chai 350ml'"));
    assert.equal(
      queryText(app.dataHome, `SELECT code, sale_price, latest_cost, stock, unit_name FROM products WHERE id = ${id}`),
      "TXDC350M-1|10000|7500|48|Chai");
    assert.equal(
      queryText(app.dataHome, `SELECT unit_name, conversion_factor, sale_price FROM product_conversion_units WHERE product_id = ${id} ORDER BY position`),
      "Lốc|6|60000\nThùng|24|230000");
    const rows = queryText(app.dataHome, `SELECT position, is_cover, original_name, mime_type, storage_name FROM product_images WHERE product_id = ${id} ORDER BY position`)
      .split("\n").map((row) => row.split("|"));
    assert.deepEqual(rows.map((r) => r.slice(0, 4)), [
      ["0", "0", "tra-xanh-1.png", "image/png"],
      ["1", "1", "tra-xanh-2.png", "image/png"],
    ]);
    assert.deepEqual(filesIn(app), [...before, ...rows.map((r) => r[4])].sort());
    rows.forEach((r, i) => assert.ok(fs.readFileSync(path.join(imagesDir(app.dataHome), r[4])).equals(fs.readFileSync(pictures[i]))));
    // The new card shows its cover once fetched.
    await app.driver.wait(() => app.driver.executeScript(
      `const card = document.querySelector('.product-card[data-product-id="${id}"] img'); return !!card && card.complete && card.naturalWidth === 320;`), 5000);
  });

  test("editing: rename, a new price moves the default conversion price, a dropped picture leaves the folder", async () => {
    const id = Number(queryText(app.dataHome, "SELECT id FROM products WHERE name = 'Trà xanh đóng chai 350ml'"));
    const [dropped, kept] = queryText(app.dataHome, `SELECT storage_name FROM product_images WHERE product_id = ${id} ORDER BY position`).split("\n");
    const card = await app.driver.findElement(app.By.css(`.product-card[data-product-id="${id}"]`));
    await card.findElement(app.By.xpath(".//button[normalize-space()='Sửa']")).click();
    await waitForText(app, ".product-form h2", "Sửa hàng hóa");
    assert.equal(await value(app, "product-code"), "TXDC350M-1");
    // The stock is shown, not edited.
    assert.equal(await app.driver.executeScript("return document.getElementById('product-stock').tagName"), "OUTPUT");
    await app.driver.wait(async () => (await texts(app, ".product-form__pictures img")).length === 2, 5000);

    await retype(app, "product-name-input", "Trà xanh 350ml");
    await retype(app, "product-sale-price", "12000");
    assert.equal(await value(app, "conversion-price-0"), "72.000");
    assert.equal(await value(app, "conversion-price-1"), "230.000");
    const firstPicture = await app.driver.findElement(app.By.css(".product-form__pictures li:first-child"));
    await clickInView(app, await firstPicture.findElement(app.By.xpath(".//button[normalize-space()='Bỏ ảnh']")));
    assert.equal((await texts(app, ".product-form__pictures img")).length, 1);
    assert.deepEqual(await texts(app, ".product-form__cover-mark"), ["Ảnh đại diện"]);
    await atBothSizes(app, "products-form-edit", { check: productsProblems, scrolled: true });

    await clickHinted(app, "Lưu thay đổi");
    await waitForToast(app, "Đã lưu thay đổi hàng hóa.");
    assert.equal(queryText(app.dataHome, `SELECT name, code, sale_price, stock FROM products WHERE id = ${id}`), "Trà xanh 350ml|TXDC350M-1|12000|48");
    assert.equal(
      queryText(app.dataHome, `SELECT unit_name, sale_price FROM product_conversion_units WHERE product_id = ${id} ORDER BY position`),
      "Lốc|72000\nThùng|230000");
    assert.equal(queryText(app.dataHome, `SELECT storage_name, position, is_cover FROM product_images WHERE product_id = ${id}`), `${kept}|0|1`);
    assert.ok(!filesIn(app).includes(dropped), "the dropped picture's file is gone");
    assert.ok(filesIn(app).includes(kept));
    const focused = await app.driver.executeScript("return document.activeElement.closest('.product-card')?.dataset.productId ?? null");
    assert.equal(Number(focused), id);
  });

  test("keyboard only: Ctrl+N, the form's own check, then Ctrl+S saves", async () => {
    await chord(app, [Key.CONTROL], "n");
    await waitForText(app, ".product-form h2", "Thêm hàng hóa");
    await waitForFocus(app, "product-name-input");
    await chord(app, [Key.CONTROL], "s");
    await waitForText(app, ".product-form__submit .product-form-error", "Vui lòng nhập tên hàng.");
    await press(app, "Bánh gạo nướng");
    await chord(app, [Key.CONTROL], "s");
    await waitForText(app, ".product-form__submit .product-form-error", "Giá bán phải lớn hơn 0.");
    // Name, barcode, the status choice, then the sale price.
    await press(app, Key.TAB, Key.TAB, Key.TAB);
    assert.equal(await activeId(app), "product-sale-price");
    await press(app, "8000");
    await chord(app, [Key.CONTROL], "s");
    await waitForToast(app, "Đã thêm Bánh gạo nướng.");
    assert.equal(queryText(app.dataHome, "SELECT code, sale_price, unit_name, status FROM products WHERE name = 'Bánh gạo nướng'"), "BGN-1|8000|Đơn vị|active");
    // Esc leaves a form without saving.
    await chord(app, [Key.CONTROL], "n");
    await waitForText(app, ".product-form h2", "Thêm hàng hóa");
    await waitForFocus(app, "product-name-input");
    await press(app, "Không lưu");
    await press(app, Key.ESCAPE);
    await waitForText(app, ".products-header h2", "Quản lý hàng hóa");
    assert.equal(queryText(app.dataHome, "SELECT count(*) FROM products WHERE name = 'Không lưu'"), "0");
  });

  test("a picture that cannot be read shows the placeholder and the page works on", async () => {
    const id = Number(queryText(app.dataHome, "SELECT id FROM products WHERE name = 'Trà xanh 350ml'"));
    const kept = queryText(app.dataHome, `SELECT storage_name FROM product_images WHERE product_id = ${id}`);
    assert.notEqual(kept, "");
    fs.rmSync(path.join(imagesDir(app.dataHome), kept));
    await openProducts(app);
    const card = `.product-card[data-product-id="${id}"]`;
    await app.driver.wait(() => app.driver.executeScript(`return !!document.querySelector('${card} .product-picture__placeholder')`), 5000);
    // Give the failed fetch time to answer: still the placeholder, no banner.
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await text(app, `${card} img`), null);
    assert.equal(await text(app, ".products-banner"), null);
    assert.equal(await text(app, ".products-page-label"), "Trang 1 / 2");
  });

  test("a picture of 20000 × 20000 pixels is refused when chosen and by the program; one already stored shows the placeholder", async () => {
    const huge = await greyPngPicture(20000, 20000);
    assert.equal(huge.length, 388871);
    const file = path.join(folder, "lon.png");
    fs.writeFileSync(file, huge);
    const refusal = "Ảnh quá lớn (20000 × 20000 điểm ảnh). Chỉ nhận ảnh tối đa 52 triệu điểm ảnh, như ảnh chụp bằng điện thoại.";
    await chord(app, [Key.CONTROL], "n");
    await waitForText(app, ".product-form h2", "Thêm hàng hóa");
    await app.driver.findElement(app.By.id("product-images-input")).sendKeys(file);
    await waitForText(app, ".product-form__submit .product-form-error", refusal);
    assert.deepEqual(await texts(app, ".product-form__pictures img"), []);
    await atBothSizes(app, "products-form-too-many-pixels", { check: productsProblems, scrolled: true });
    await press(app, Key.ESCAPE);
    await waitForText(app, ".products-header h2", "Quản lý hàng hóa");

    const sent = await app.call("product_create", { input: {
      product: { name: "Ảnh lớn", barcode: "", salePrice: 1000, latestCost: 0, stock: 0, unit: "Đơn vị", lowStock: 0, status: "active",
        conversionUnits: [] },
      images: [{ originalName: "lon.png", mimeType: "image/png", bytes: [...huge] }], coverImageIndex: 0 } });
    assert.deepEqual(sent, { ok: false, error: { code: "VALIDATION_ERROR", message: refusal } });

    // Stored before the limit, in place of a product's picture: not decoded, the emoji shown.
    const id = Number(queryText(app.dataHome, "SELECT id FROM products WHERE name = 'Trà xanh 350ml'"));
    const kept = queryText(app.dataHome, `SELECT storage_name FROM product_images WHERE product_id = ${id}`);
    fs.writeFileSync(path.join(imagesDir(app.dataHome), kept), huge);
    await openProducts(app);
    const card = `.product-card[data-product-id="${id}"]`;
    await app.driver.wait(() => app.driver.executeScript(`return !!document.querySelector('${card} .product-picture__placeholder')`), 5000);
    const read = await app.call("product_image_read", { imageId: Number(queryText(app.dataHome, `SELECT id FROM product_images WHERE product_id = ${id}`)) });
    assert.equal(read.ok, false, "the program does not serve it");
    assert.equal(await text(app, `${card} img`), null);
  });
});
