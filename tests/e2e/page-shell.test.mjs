// The page shell in the real window: navigation by keyboard, the shortcut
// help, the money input, the backup shortcut and the close confirmation.
// One chained scenario on one program: each test leaves the sales page the
// next one starts from, and the last one ends the program.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { resizeView, startProgram, waitForToast } from "./harness.mjs";
import { SIZES, activeText, atBothSizes, chord, gone, must, text, waitFor, waitForText } from "./support.mjs";

/** Nothing in the frame is wider than its box or sticks out of the window. */
async function clippedElements(app) {
  return app.driver.executeScript(`
    const out = [];
    const vw = window.innerWidth, vh = window.innerHeight;
    if (document.documentElement.scrollWidth > vw) out.push("page wider than window");
    for (const el of document.querySelectorAll(".nav-item, .topbar, .topbar-actions > button, .page-heading h1, .store-switcher, .brand, .search-box, .shortcut-help-row, .app-confirm-dialog button, .app-confirm-dialog h2")) {
      const r = el.getBoundingClientRect();
      if (r.width === 0) continue;
      if (r.right > vw + 0.5 || r.bottom > vh + 0.5 || r.left < -0.5) out.push("outside: " + el.className + " " + el.textContent);
      if (el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).textOverflow !== "ellipsis") out.push("overflow: " + el.className + " " + el.textContent);
    }
    return out;`);
}

/**
 * The shell's own texts that are shown whole or not at all: each one's text
 * must lie inside the box that holds it, and a navigation label on one line.
 */
async function cutTexts(app) {
  return app.driver.executeScript(`
    const out = [];
    const check = (el, holder, oneLine) => {
      const range = document.createRange();
      range.selectNodeContents(el);
      const text = range.getBoundingClientRect(), box = holder.getBoundingClientRect();
      if (text.width === 0) return;
      // Texts are never clipped sideways by their own box either.
      const own = el.getBoundingClientRect();
      if (text.left < box.left - 0.5 || text.right > Math.min(box.right, own.right) + 0.5 || text.top < box.top - 0.5 || text.bottom > box.bottom + 0.5)
        out.push("cut: " + el.textContent);
      if (oneLine && text.height > 1.5 * parseFloat(getComputedStyle(el).lineHeight)) out.push("two lines: " + el.textContent);
    };
    for (const label of document.querySelectorAll(".nav-label")) check(label, label.closest(".nav-item"), true);
    check(document.querySelector(".store-copy small"), document.querySelector(".store-switcher"), false);
    check(document.querySelector(".page-heading p"), document.querySelector(".page-heading"), true);
    check(document.querySelector(".page-heading h1"), document.querySelector(".page-heading"), true);
    check(document.querySelector(".global-search-text"), document.querySelector(".global-search"), false);
    return out;`);
}

describe("page shell", () => {
  let app;
  before(async () => {
    app = await startProgram();
  });
  after(async () => {
    await app?.stop();
  });

  test("starts on the sales frame, drawn in Be Vietnam Pro with its Vietnamese faces", async () => {
    assert.equal(await waitForText(app, ".page-heading h1", "Bán hàng"), "Bán hàng");
    await app.driver.wait(() => app.driver.executeScript("return document.fonts.status === 'loaded'"), 5000);
    const faces = await app.driver.executeScript(`
      return [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family + " " + f.weight + " " + f.unicodeRange);`);
    // The engine writes ranges its own way ("U+102-103"): look for the Vietnamese block.
    assert.ok(faces.some((f) => /Be Vietnam Pro"? 400 /.test(f) && /u\+102-103/i.test(f)), faces.join("\n"));
    const family = await app.driver.executeScript("return getComputedStyle(document.querySelector('.page-heading h1')).fontFamily");
    assert.match(family, /Be Vietnam Pro/);
    await atBothSizes(app, "page-shell-sales", { check: clippedElements });
  });

  test("Ctrl+1 to Ctrl+7 and Ctrl+, switch pages and the heading follows", async () => {
    const pages = [
      ["2", "Hàng hóa"], ["3", "Nhập hàng"], ["4", "Sổ nợ"], ["5", "Hôm nay"], ["6", "Báo cáo"],
      ["7", "Bàn làm việc"], [",", "Cài đặt"], ["1", "Bán hàng"],
    ];
    for (const [key, title] of pages) {
      await chord(app, [Key.CONTROL], key);
      await waitForText(app, ".page-heading h1", title);
      assert.equal(await text(app, ".nav-item.active .nav-label"), title);
    }
  });

  test("F1 opens the help grouped and headed by the current page; Esc closes it", async () => {
    await chord(app, [Key.CONTROL], "4");
    await waitForText(app, ".page-heading h1", "Sổ nợ");
    await app.driver.actions().sendKeys(Key.F1).perform();
    await waitForText(app, "#shortcut-help-title", "Sổ nợ");
    const groups = await app.driver.executeScript(
      "return [...document.querySelectorAll('.shortcut-help-group h3')].map((h) => h.textContent)");
    // The page's own groups, then the shell's.
    assert.deepEqual(groups, ["Sổ nợ", "Chung", "Điều hướng"]);
    await atBothSizes(app, "page-shell-help", { check: clippedElements });
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(app, ".shortcut-help-dialog", 3000);
    await chord(app, [Key.CONTROL], "1");
    await waitForText(app, ".page-heading h1", "Bán hàng");
  });

  test("the help keeps the focus inside: Tab and Enter reach nothing behind it", async () => {
    await app.driver.actions().sendKeys(Key.F1).perform();
    await waitForText(app, "#shortcut-help-title", "Bán hàng");
    const focusInHelp = () => app.driver.executeScript(
      "return document.querySelector('.shortcut-help-dialog')?.contains(document.activeElement) ?? false");
    for (let i = 0; i < 4; i++) {
      await app.driver.actions().sendKeys(Key.TAB).perform();
      assert.equal(await focusInHelp(), true, `after Tab ${i + 1}`);
    }
    await chord(app, [Key.SHIFT], Key.TAB);
    assert.equal(await focusInHelp(), true, "after Shift+Tab");
    // Enter presses the help's own close button, never a sidebar item behind it.
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    await gone(app, ".shortcut-help-dialog", 3000);
    assert.equal(await text(app, ".page-heading h1"), "Bán hàng");
  });

  test("no page's heading, search box, sidebar label or store line is cut at either size", async () => {
    await app.driver.wait(() => app.driver.executeScript("return document.fonts.status === 'loaded'"), 5000);
    const titles = await app.driver.executeScript("return [...document.querySelectorAll('.nav-label')].map((l) => l.textContent)");
    for (const [width, height] of SIZES) {
      await resizeView(app, width, height);
      for (const [index, title] of titles.entries()) {
        await app.driver.executeScript("document.querySelectorAll('.nav-item')[arguments[0]].click()", index);
        await waitForText(app, ".page-heading h1", title);
        assert.deepEqual(await cutTexts(app), [], `${title} at ${width}x${height}`);
        if (["Cài đặt", "Bàn làm việc"].includes(title)) await app.screenshot(`page-shell-${index}-${width}x${height}`);
      }
    }
    await resizeView(app, 1366, 820);
    await app.driver.executeScript("document.querySelector('.nav-item').click()");
    await waitForText(app, ".page-heading h1", "Bán hàng");
  });

  test("the document declares Vietnamese, and the view formats dates the Vietnamese way whatever the system's locale", async () => {
    assert.equal(await app.driver.executeScript("return document.documentElement.lang"), "vi");
    // Date fields take their day-month order from the view's language, not from lang.
    assert.deepEqual(await app.driver.executeScript("return [navigator.language, new Date(2026, 11, 1).toLocaleDateString()]"),
      ["vi-VN", "1/12/2026"]);
  });

  test("the money input formats what is typed, K and the suggestion multiply by 1.000", async () => {
    const field = await app.driver.findElement(app.By.id("sales-cash-received"));
    await field.click();
    await field.sendKeys("1250000");
    assert.equal(await field.getAttribute("value"), "1.250.000");
    await waitForText(app, ".numeric-input__reading", "Một triệu hai trăm năm mươi nghìn đồng");
    // The reading is italic, and drawn in the font's own italic face of its weight.
    await app.driver.wait(() => app.driver.executeScript("return document.fonts.status === 'loaded'"), 5000);
    const [style, weight, italicFaces] = await app.driver.executeScript(`
      const s = getComputedStyle(document.querySelector(".numeric-input__reading"));
      const faces = [...document.fonts].filter((f) => f.style === "italic" && f.status === "loaded").map((f) => f.weight);
      return [s.fontStyle, s.fontWeight, faces];`);
    assert.equal(style, "italic");
    assert.ok(italicFaces.includes(String(weight)), `weight ${weight}, loaded italic faces: ${italicFaces}`);
    const clear = async () => {
      // Separate calls: a chord inside a longer sequence keeps Ctrl held here.
      await field.sendKeys(Key.chord(Key.CONTROL, "a"));
      await field.sendKeys(Key.BACK_SPACE);
    };
    await clear();
    await field.sendKeys("150");
    await waitForText(app, ".numeric-input__suggestion", /150 → 150\.000 ₫/);
    await field.sendKeys(Key.TAB);
    assert.equal(await field.getAttribute("value"), "150.000");
    await clear();
    await field.sendKeys("25k");
    assert.equal(await field.getAttribute("value"), "25.000");
    await field.sendKeys("x");
    await waitForText(app, ".numeric-input__error", "Chỉ được nhập chữ số và dấu phân cách hàng nghìn.");
  });

  test("Ctrl+Shift+B makes a backup and the toast shows its time", async () => {
    await chord(app, [Key.CONTROL, Key.SHIFT], "b");
    const toast = await waitForToast(app, /^Sao lưu thành công lúc \d{2}:\d{2}\.$/, 15000);
    const now = new Date();
    const shown = toast.match(/(\d{2}):(\d{2})/);
    const minutes = Number(shown[1]) * 60 + Number(shown[2]);
    const expected = now.getHours() * 60 + now.getMinutes();
    assert.ok(Math.abs(minutes - expected) <= 1 || Math.abs(minutes - expected) >= 1439, `${toast} at ${now}`);
    const backups = await must(app, "backups_list");
    assert.equal(backups[0].status, "success");
  });

  test("a close request of the window opens the close confirmation instead of closing", async () => {
    app.requestClose();
    await waitForText(app, "#close-app-title", "Đóng VELM Compact?");
    // Drawn is not yet listening: the dialog takes its keys once it holds the focus.
    await waitFor(async () => (await activeText(app)) === "Quay lại", 5000, "the focus on Quay lại");
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(app, "#close-app-title", 3000);
    assert.equal(await text(app, ".page-heading h1"), "Bán hàng");
  });

  test("Alt+F4 asks first: Enter and Esc both go back, confirming ends the program with 0", async () => {
    await app.driver.findElement(app.By.id("sales-product-search")).click();
    await chord(app, [Key.ALT], Key.F4);
    await waitForText(app, "#close-app-title", "Đóng VELM Compact?");
    await waitFor(async () => (await app.driver.executeScript("return document.activeElement.textContent")) === "Quay lại", 5000, "the focus on Quay lại");
    await atBothSizes(app, "page-shell-close-dialog", { check: clippedElements });
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(app, "#close-app-title", 3000);

    // Enter presses the focused "Quay lại" and nothing underneath.
    await chord(app, [Key.ALT], Key.F4);
    await waitForText(app, "#close-app-title", "Đóng VELM Compact?");
    await waitFor(async () => (await activeText(app)) === "Quay lại", 5000, "the focus on Quay lại");
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    await gone(app, "#close-app-title", 3000);
    assert.equal(await text(app, ".page-heading h1"), "Bán hàng");

    await chord(app, [Key.ALT], Key.F4);
    await waitForText(app, "#close-app-title", "Đóng VELM Compact?");
    // Clicked after the script has answered: the window is gone right after.
    await app.driver.executeScript(`
      const button = [...document.querySelectorAll(".app-confirm-dialog button")].find((b) => b.textContent === "Đóng ứng dụng");
      setTimeout(() => button.click(), 50);`);
    assert.equal(await app.exitCode(10000), 0);
  });
});
