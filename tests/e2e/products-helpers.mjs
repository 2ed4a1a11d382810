// What the Products page's end-to-end files share: keys, waiting for texts,
// a look at the page's rows through the driver, and the two window sizes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { Key } from "selenium-webdriver";
import { buildDir, resizeView } from "./harness.mjs";

export const chord = (app, modifiers, key) => {
  let actions = app.driver.actions();
  for (const modifier of modifiers) actions = actions.keyDown(modifier);
  actions = actions.sendKeys(key);
  for (const modifier of [...modifiers].reverse()) actions = actions.keyUp(modifier);
  return actions.perform();
};

export const keys = (app, ...sequence) => app.driver.actions().sendKeys(...sequence).perform();

export const text = (app, selector) =>
  app.driver.executeScript(`return document.querySelector(arguments[0])?.textContent ?? null`, selector);

export const texts = (app, selector) =>
  app.driver.executeScript(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, selector);

export async function waitForText(app, selector, expected, timeout = 5000) {
  let last;
  await app.driver.wait(async () => {
    last = await text(app, selector);
    return typeof expected === "string" ? last === expected : expected.test(last ?? "");
  }, timeout).catch(() => assert.fail(`${selector} showed ${JSON.stringify(last)}, not ${expected}`));
  return last;
}

export const gone = (app, selector, timeout = 5000) =>
  app.driver.wait(async () => (await text(app, selector)) === null, timeout, `${selector} stayed`);

export const activeId = (app) => app.driver.executeScript("return document.activeElement?.id ?? ''");
/** Keys typed before a dialog or form has taken the focus would go elsewhere: wait for it. */
export const waitForFocus = (app, id, timeout = 3000) =>
  app.driver.wait(async () => (await activeId(app)) === id, timeout, `the focus never reached #${id}`);
export const activeCardName = (app) =>
  app.driver.executeScript("return document.activeElement?.closest('.product-card')?.querySelector('.product-card__title strong')?.textContent ?? null");

/** Goes to the products page afresh (the shell mounts it anew) and waits for its cards. */
export async function openProducts(app) {
  await chord(app, [Key.CONTROL], "5");
  await waitForText(app, ".page-heading h1", "Hôm nay");
  await chord(app, [Key.CONTROL], "2");
  await waitForText(app, ".page-heading h1", "Hàng hóa");
  await app.driver.wait(() => app.driver.executeScript("return document.querySelectorAll('.product-card').length > 0"), 5000);
}

/** A call that must succeed; answers its value. */
export async function must(app, name, args = {}) {
  const reply = await app.call(name, args);
  assert.equal(reply.ok, true, `${name}: ${JSON.stringify(reply)}`);
  return reply.value;
}

/** One query on the program's database file, as sqlite3 prints it (rows of "|"-joined columns). */
export function sql(app, query) {
  const file = path.join(app.dataHome, "data", "com.orvan.velm", "velm.sqlite3");
  return execFileSync("sqlite3", ["-readonly", file, query], { encoding: "utf8" }).trim();
}

export const imagesDir = (app) => path.join(app.dataHome, "data", "com.orvan.velm", "images", "products");

/** Takes the view at 1366×820 and 1024×768; fails on anything clipped or drawn outside the page's font. */
export async function checkAtBothSizes(app, name, { scrolled = false } = {}) {
  for (const [width, height] of [[1366, 820], [1024, 768]]) {
    await resizeView(app, width, height);
    await app.driver.wait(() => app.driver.executeScript("return document.fonts.status === 'loaded'"), 5000);
    assert.deepEqual(await problems(app), [], `${name} at ${width}x${height}`);
    const place = async (where) => app.driver.executeScript(
      "const w = document.querySelector('main.workspace'); w.scrollTop = arguments[0] === 'top' ? 0 : w.scrollHeight;", where);
    await place("top");
    await app.screenshot(`${name}-${width}x${height}`);
    if (scrolled) {
      await place("bottom");
      await app.screenshot(`${name}-${width}x${height}-end`);
    }
  }
  await resizeView(app, 1366, 820);
}

function problems(app) {
  return app.driver.executeScript(`
    const out = [];
    const vw = window.innerWidth;
    if (document.documentElement.scrollWidth > vw) out.push("page wider than window");
    const boxes = ".products-page button, .products-page h2, .products-page h3, .products-page label > span, .products-page strong,"
      + ".products-page .product-card, .products-page .products-panel, .product-dialog, .product-dialog button, .product-dialog h2";
    for (const el of document.querySelectorAll(boxes)) {
      const r = el.getBoundingClientRect();
      if (r.width === 0) continue;
      if (r.right > vw + 0.5 || r.left < -0.5) out.push("outside: " + el.className + " " + el.textContent);
      const style = getComputedStyle(el);
      if (el.scrollWidth > el.clientWidth + 1 && style.textOverflow !== "ellipsis" && style.overflow !== "visible")
        out.push("overflow: " + el.className + " " + el.textContent);
      if (!/Be Vietnam Pro/.test(style.fontFamily)) out.push("font: " + el.className + " " + style.fontFamily);
    }
    // A button whose text does not fit its box.
    for (const el of document.querySelectorAll(".products-page button, .product-dialog button")) {
      if (el.getBoundingClientRect().width > 0 && el.scrollWidth > el.clientWidth + 1) out.push("button text clipped: " + el.textContent);
    }
    const dialog = document.querySelector(".product-dialog");
    if (dialog) {
      const r = dialog.getBoundingClientRect();
      if (r.top < 0 || r.bottom > window.innerHeight + 0.5) out.push("dialog outside the window");
    }
    return out;`);
}
