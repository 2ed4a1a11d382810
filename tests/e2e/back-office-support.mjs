// Helpers shared by the Purchases and Debts pages' end-to-end tests: opening
// a page, screenshots at both window sizes, products with a cost or a picture.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { resizeView, startProgram } from "./harness.mjs";
import { chord, velmCmd, waitFor } from "./sales-support.mjs";

export const SIZES = [[1366, 820], [1024, 768]];

// A 1×1 red PNG.
export const RED_PIXEL = [137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0,
  144, 119, 83, 222, 0, 0, 0, 12, 73, 68, 65, 84, 120, 156, 99, 56, 33, 39, 7, 0, 2, 182, 1, 5, 52, 166, 117, 170, 0, 0, 0, 0,
  73, 69, 78, 68, 174, 66, 96, 130];

export function productWith(name, { barcode = "", cost = 0, stock = 10, unit = "Gói", picture = false } = {}) {
  return {
    input: {
      product: { name, barcode, salePrice: 20000, latestCost: cost, stock, unit, lowStock: 0, status: "active", conversionUnits: [] },
      images: picture ? [{ originalName: "a.png", mimeType: "image/png", bytes: RED_PIXEL }] : [],
      coverImageIndex: 0,
    },
  };
}

export function freshDataHome(prefix, calls = []) {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  return { dataHome, answers: velmCmd(dataHome, [["units_list", {}], ...calls]).slice(1) };
}

/** Starts the program and shows one page through its Ctrl+digit shortcut. */
export async function startOnPage(dataHome, digit, readyId) {
  const app = await startProgram({ dataHome });
  await waitFor(() => app.driver.executeScript("return document.querySelector('.sales-tab, .app-shell') !== null"), 15000, "the shell");
  await chord(app, ["\uE009"], digit);
  await waitFor(() => app.driver.executeScript(`return document.getElementById(${JSON.stringify(readyId)}) !== null`), 10000, readyId);
  return app;
}

/** Screenshots at both window sizes; fails when the page grows wider than the window. */
export async function atBothSizes(app, name) {
  for (const [width, height] of SIZES) {
    await resizeView(app, width, height);
    const wide = await app.driver.executeScript(`
      const main = document.querySelector("main");
      return document.documentElement.scrollWidth > window.innerWidth || (main && main.scrollWidth > main.clientWidth + 1);`);
    assert.equal(wide, false, `${name} at ${width}x${height} is wider than the window`);
    await app.screenshot(`${name}-${width}x${height}`);
  }
  await resizeView(app, 1366, 820);
}

/** Clicks the first element matching the selector whose text contains `label`. */
export async function clickText(app, selector, label) {
  const clicked = await app.driver.executeScript(
    `const [selector, label] = arguments;
     const el = [...document.querySelectorAll(selector)].find((e) => e.textContent.includes(label));
     if (!el) return false;
     el.click();
     return true;`, selector, label);
  assert.ok(clicked, `no ${selector} with ${label}`);
}

export const isDisabled = (app, selector) =>
  app.driver.executeScript("return document.querySelector(arguments[0])?.disabled ?? null", selector);

export const activeId = (app) => app.driver.executeScript("return document.activeElement?.id ?? ''");
