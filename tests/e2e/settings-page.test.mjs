// The Settings page in the real window: a first load that fails, each group
// saved and read back, the QR picture handed to the page's file chooser,
// the page's refusals, the test receipt printed to PDF, the keyboard path
// and both window sizes. One chained scenario: each test goes on from the
// settings the ones before saved or left typed (the last expects the store
// name the first saved).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { startProgram, waitForToast } from "./harness.mjs";
import { greyPngPicture, pngPicture } from "./pictures.mjs";
import {
  atBothSizes, chord, count, execute, freshDataHome, must, nextPrint, pdfPages, pdfText, printedFiles, removeFolder, renderPdf, text, waitFor,
  waitForText,
} from "./support.mjs";

const PNG = [...pngPicture(1, 1)];

let app;
let dataHome;

before(async () => {
  ({ dataHome } = freshDataHome("velm-settings-", [["settings_get", {}]]));
  // A phone stored as bytes cannot be read as text: the first load fails.
  execute(dataHome, "UPDATE app_settings SET store_phone = X'3039' WHERE id = 1");
  app = await startProgram({ dataHome });
});

after(async () => {
  await app?.stop();
  removeFolder(dataHome);
});

const settingsNow = () => must(app, "settings_get");
const field = (id) => app.driver.findElement(app.By.id(id));
async function typeInto(id, value) {
  const element = await field(id);
  // Emptied by keys, not by clear(): the page hears only typed changes.
  await app.driver.executeScript("arguments[0].focus(); arguments[0].select?.()", element);
  await element.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  // Line feeds are typed as Enter.
  const parts = value.split("\n").flatMap((line, i) => (i === 0 ? [line] : [Key.ENTER, line])).filter((p) => p !== "");
  if (parts.length > 0) await element.sendKeys(...parts);
}
const value = (id) => app.driver.executeScript("return document.getElementById(arguments[0]).value", id);
const chooseGroup = async (group) => {
  await app.driver.findElement(app.By.css(`.settings-nav [data-group=${group}]`)).click();
  await app.driver.wait(async () => (await count(app, `.settings-content[data-group=${group}]`)) === 1, 3000);
};
const save = () => chord(app, [Key.CONTROL], "s");
const toast = (expected) => waitForToast(app, expected, 5000);
/** Hands the QR chooser a file, as the file dialog would. */
const handFile = (bytes, type, name, size = 0) =>
  app.driver.executeScript(`
    const [bytes, type, name, size] = arguments;
    const body = size > 0 ? new Uint8Array(size) : new Uint8Array(bytes);
    const transfer = new DataTransfer();
    transfer.items.add(new File([body], name, { type }));
    const input = document.getElementById("settings-qr-file");
    input.files = transfer.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));`, bytes, type, name, size);

/** A check for `atBothSizes`: the page wider than the window, or the empty QR picture's hint out of its box. */
const qrHintFaults = (app) => app.driver.executeScript(`
  const out = [];
  if (document.documentElement.scrollWidth > innerWidth) out.push("page wider than the window");
  const box = document.querySelector("[data-testid=settings-qr-empty]");
  const b = box.getBoundingClientRect(), r = box.querySelector("small").getBoundingClientRect();
  if (box.scrollHeight > box.clientHeight || r.left < b.left || r.right > b.right || r.top < b.top || r.bottom > b.bottom) out.push("the hint out of its box");
  return out;`);

describe("Settings page", { concurrency: false }, () => {
  test("a failed first load leaves empty forms that still save", { timeout: 30000 }, async () => {
    await chord(app, [Key.CONTROL], ",");
    await waitForText(app, "[data-testid=settings-error]", "Không thể xử lý yêu cầu. Vui lòng thử lại.", 8000);
    assert.equal(await value("settings-store-name"), "");
    assert.equal(await text(app, "[data-testid=settings-saved-at]"), "Chưa có thay đổi được lưu");
    await atBothSizes(app, "settings-load-failed");
    await typeInto("settings-store-name", "  Tạp hóa   Minh Anh  ");
    await typeInto("settings-store-phone", " 0901  234 567 ");
    await typeInto("settings-store-address", "12 Lê Lợi\n\n   \nPhường Bến Nghé");
    await save();
    await toast("Đã lưu thông tin cửa hàng.");
    assert.equal(await value("settings-store-name"), "Tạp hóa Minh Anh");
    assert.equal(await value("settings-store-phone"), "0901 234 567");
    assert.equal(await value("settings-store-address"), "12 Lê Lợi\nPhường Bến Nghé");
    assert.equal(await count(app, "[data-testid=settings-error]"), 0);
    assert.match(await text(app, "[data-testid=settings-saved-at]"), /^Lưu lần cuối \d\d:\d\d \d\d\/\d\d\/\d{2,4}$/);
    const stored = await settingsNow();
    assert.deepEqual([stored.storeName, stored.storePhone, stored.storeAddress], ["Tạp hóa Minh Anh", "0901 234 567", "12 Lê Lợi\nPhường Bến Nghé"]);
    // The shell's brand block shows the stored name.
    await app.driver.wait(async () => (await app.driver.executeScript("return document.body.innerText.includes('Tạp hóa Minh Anh')")), 3000);
    await atBothSizes(app, "settings-store");
  });

  test("an empty store name is refused with the program's text and the fields stay", { timeout: 20000 }, async () => {
    await typeInto("settings-store-name", "   ");
    await typeInto("settings-store-phone", "0911");
    await save();
    await waitForText(app, "[data-testid=settings-error]", "Vui lòng nhập tên cửa hàng.");
    assert.equal(await value("settings-store-phone"), "0911");
    assert.equal((await settingsNow()).storePhone, "0901 234 567");
    // Choosing a group clears the error.
    await chooseGroup("printer");
    assert.equal(await count(app, "[data-testid=settings-error]"), 0);
  });

  test("printer: name and paper size saved and read back; the test receipt prints at 80 mm", { timeout: 40000 }, async () => {
    // Values on screen print, saved or not: an empty printer name, 58 mm.
    await typeInto("settings-printer-name", "");
    await app.driver.findElement(app.By.css("input[name=settings-paper-size][value='58']")).click();
    const before = printedFiles(dataHome).length;
    await app.driver.findElement(app.By.xpath("//button[contains(., 'In thử')]")).click();
    const file = await nextPrint(app, dataHome, before, 10000);
    const pages = pdfPages(file);
    assert.equal(pages.pages, 1);
    assert.ok(Math.abs(pages.widthMm - 80) < 0.5, `width ${pages.widthMm} mm`);
    assert.ok(pages.heightMm < 120, `height ${pages.heightMm} mm`);
    const words = pdfText(file);
    // The store's texts as on screen: the name left empty, the phone not saved.
    assert.match(words, /CỬA HÀNG CỦA BẠN/);
    assert.match(words, /12 Lê Lợi\s+Phường Bến Nghé\s+0911/);
    assert.match(words, /PHIẾU IN THỬ/);
    assert.match(words, /Máy in: Chưa đặt tên · Khổ 58 mm/);
    renderPdf(file, "settings-test-receipt-58", { dpi: 150 });

    await typeInto("settings-printer-name", "  Máy   quầy 1 ");
    await save();
    await toast("Đã lưu cấu hình máy in.");
    assert.equal(await value("settings-printer-name"), "Máy quầy 1");
    const stored = await settingsNow();
    assert.deepEqual([stored.printerName, stored.paperSize], ["Máy quầy 1", "58"]);
    assert.equal(await app.driver.executeScript("return document.querySelector(\"input[name=settings-paper-size][value='58']\").checked"), true);
    await atBothSizes(app, "settings-printer");
  });

  test("the test receipt without a store name reads CỬA HÀNG CỦA BẠN", { timeout: 30000 }, async () => {
    await chooseGroup("store");
    await typeInto("settings-store-name", "");
    await chooseGroup("printer");
    await typeInto("settings-printer-name", "");
    await app.driver.findElement(app.By.css("input[name=settings-paper-size][value='80']")).click();
    const before = printedFiles(dataHome).length;
    await app.driver.findElement(app.By.xpath("//button[contains(., 'In thử')]")).click();
    const file = await nextPrint(app, dataHome, before, 10000);
    assert.ok(Math.abs(pdfPages(file).widthMm - 80) < 0.5);
    const words = pdfText(file);
    assert.match(words, /CỬA HÀNG CỦA BẠN/);
    assert.match(words, /Máy in: Chưa đặt tên · Khổ 80 mm/);
    assert.match(words, /Mặt hàng mẫu\s+20\.000 ₫/);
    assert.match(words, /TỔNG CỘNG\s+20\.000 ₫/);
    renderPdf(file, "settings-test-receipt-80", { dpi: 150 });
  });

  test("QR: holder in capitals while typing, picture chosen, refused, kept, removed", { timeout: 40000 }, async () => {
    await chooseGroup("qr");
    await typeInto("settings-bank-name", "Vietcombank");
    await typeInto("settings-account-number", "0123456789");
    await typeInto("settings-account-holder", "nguyễn văn an");
    assert.equal(await value("settings-account-holder"), "NGUYỄN VĂN AN");
    assert.equal(await count(app, "[data-testid=settings-qr-empty]"), 1);

    await handFile([], "image/png", "big.png", 6 * 1024 * 1024);
    await waitForText(app, "[data-testid=settings-error]", "Ảnh QR không được lớn hơn 5 MB.");
    await handFile([71, 73, 70, 56, 57, 97], "image/gif", "qr.gif");
    await waitForText(app, "[data-testid=settings-error]", "Ảnh QR phải là PNG, JPEG hoặc WebP.");
    assert.equal(await count(app, "[data-testid=settings-qr-empty]"), 1);
    // 388 KB that decode to 400 million pixels: refused before any preview, and by the program.
    const huge = [...(await greyPngPicture(20000, 20000))];
    const tooLarge = "Ảnh QR quá lớn (20000 × 20000 điểm ảnh). Chỉ nhận ảnh tối đa 52 triệu điểm ảnh.";
    await handFile(huge, "image/png", "lon.png");
    await waitForText(app, "[data-testid=settings-error]", tooLarge);
    assert.equal(await count(app, "[data-testid=settings-qr-empty]"), 1);
    // The empty picture's hint states both limits, inside its box.
    assert.equal(await text(app, "[data-testid=settings-qr-empty] small"), "PNG, JPEG hoặc WebP · tối đa 5 MB, 52 triệu điểm ảnh");
    await atBothSizes(app, "settings-qr-too-many-pixels", { check: qrHintFaults });
    const sent = await app.call("settings_qr_update", { input: { bankName: "", accountNumber: "", accountHolder: "",
      qrImageMimeType: "image/png", qrImageBytes: huge, removeImage: false } });
    assert.deepEqual(sent, { ok: false, error: { code: "VALIDATION_ERROR", message: tooLarge } });

    await handFile(PNG, "image/png", "qr.png");
    await app.driver.wait(async () => (await count(app, "[data-testid=settings-qr-preview]")) === 1, 3000);
    assert.equal(await count(app, "[data-testid=settings-error]"), 0);
    assert.equal(await text(app, ".settings-qr-actions button"), "Thay ảnh QR");
    await save();
    await toast("Đã lưu QR chuyển khoản.");
    let stored = await settingsNow();
    assert.deepEqual([stored.bankName, stored.accountNumber, stored.accountHolder, stored.qrImageMimeType], ["Vietcombank", "0123456789", "NGUYỄN VĂN AN", "image/png"]);
    assert.deepEqual(stored.qrImageBytes, PNG);
    await atBothSizes(app, "settings-qr");

    // A save without touching the picture keeps it.
    await typeInto("settings-bank-name", "VCB");
    await save();
    await waitFor(async () => (await settingsNow()).bankName === "VCB", 5000, "the bank name saved");
    assert.deepEqual((await settingsNow()).qrImageBytes, PNG);
    assert.equal(await count(app, "[data-testid=settings-qr-preview]"), 1);

    await app.driver.findElement(app.By.xpath("//button[.='Bỏ ảnh']")).click();
    assert.equal(await count(app, "[data-testid=settings-qr-empty]"), 1);
    assert.equal((await settingsNow()).qrImageMimeType, "image/png", "nothing saved before the save");
    await save();
    await waitFor(async () => (await settingsNow()).qrImageMimeType === "", 5000, "the picture removed");
    assert.deepEqual((await settingsNow()).qrImageBytes, []);
    assert.equal(await count(app, "[data-testid=settings-qr-empty]"), 1);
  });

  test("keyboard only: Tab reaches the groups, Enter opens one, Ctrl+S saves; the update group does not save", { timeout: 30000 }, async () => {
    await chooseGroup("store");
    await app.driver.executeScript("document.activeElement?.blur()");
    let found = false;
    for (let i = 0; i < 60 && !found; i++) {
      await app.driver.actions().sendKeys(Key.TAB).perform();
      found = await app.driver.executeScript("return document.activeElement?.dataset?.group === 'printer'");
    }
    assert.ok(found, "Tab reached the printer group");
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    await app.driver.wait(async () => (await count(app, ".settings-content[data-group=printer]")) === 1, 3000);
    found = false;
    for (let i = 0; i < 20 && !found; i++) {
      await app.driver.actions().sendKeys(Key.TAB).perform();
      found = await app.driver.executeScript("return document.activeElement?.id === 'settings-printer-name'");
    }
    assert.ok(found, "Tab reached the printer name");
    await app.driver.actions().sendKeys("Máy phím").perform();
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.ENTER).keyUp(Key.CONTROL).perform();
    await waitFor(async () => (await settingsNow()).printerName === "Máy phím", 5000, "the printer saved by keyboard");

    await chooseGroup("update");
    const updatedAt = (await settingsNow()).updatedAt;
    await save();
    await new Promise((r) => setTimeout(r, 400));
    assert.equal((await settingsNow()).updatedAt, updatedAt);
    await atBothSizes(app, "settings-update");
  });

  test("a backup elsewhere reloads the page over unsaved typing", { timeout: 20000 }, async () => {
    await chooseGroup("store");
    await typeInto("settings-store-name", "Chưa lưu");
    await chord(app, [Key.CONTROL, Key.SHIFT], "b");
    await app.driver.wait(async () => (await value("settings-store-name")) === "Tạp hóa Minh Anh", 8000);
  });
});
