// The F1 help of every page at both window sizes: no group of shortcuts lies
// over another, and no group hides its own rows.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { resizeView } from "./harness.mjs";
import { SIZES, blur, chord, count, focusSearch, freshDataHome, press, removeFolder, scan, startSales, waitFor } from "./support.mjs";

// Each page as the cashier reaches it, and what is on it when the help opens.
const PAGES = [
  { name: "sales", open: async (app) => {
    await chord(app, [Key.CONTROL], "1");
    await waitFor(async () => (await count(app, ".sales-counter")) === 1, 5000, "the counter");
    if ((await count(app, ".sales-cart-table tbody tr")) === 0) {
      await focusSearch(app);
      await scan(app, "8935049501555");
      await waitFor(async () => (await count(app, ".sales-cart-table tbody tr")) === 1, 3000, "a cart line");
    }
  } },
  { name: "sales-history", open: async (app) => {
    await blur(app);
    await press(app, Key.F3);
    await waitFor(async () => (await count(app, ".sales-history")) === 1, 5000, "the history");
  } },
  { name: "products", keys: [[Key.CONTROL], "2"] },
  { name: "purchases", keys: [[Key.CONTROL], "3"] },
  { name: "debts", keys: [[Key.CONTROL], "4"] },
  { name: "today", keys: [[Key.CONTROL], "5"] },
  { name: "reports", keys: [[Key.CONTROL], "6"] },
  { name: "workspace", keys: [[Key.CONTROL], "7"] },
  { name: "settings", keys: [[Key.CONTROL], ","] },
];

/** Pairs of help groups whose boxes cross, and groups whose rows do not fit their box. */
const helpFaults = (app) =>
  app.driver.executeScript(`
    const groups = [...document.querySelectorAll(".shortcut-help-group")];
    const boxes = groups.map((g) => g.getBoundingClientRect());
    const title = (i) => groups[i].querySelector("h3")?.textContent;
    const faults = [];
    for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length; j++) {
        const [a, b] = [boxes[i], boxes[j]];
        if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5)
          faults.push(title(i) + " over " + title(j));
      }
      if (groups[i].scrollHeight > groups[i].clientHeight + 1) faults.push(title(i) + " hides its rows");
    }
    return { groups: groups.length, faults };`);

let app;
let dataHome;
before(async () => {
  ({ dataHome } = freshDataHome("velm-help-"));
  app = await startSales({ dataHome });
});
after(async () => {
  await app?.stop();
  removeFolder(dataHome);
});

test("every page's help shows its groups apart at both window sizes", { timeout: 240000 }, async () => {
  const faults = [];
  for (const page of PAGES) {
    if (page.open) await page.open(app);
    else {
      await chord(app, ...page.keys);
      await new Promise((r) => setTimeout(r, 400));
    }
    for (const [width, height] of SIZES) {
      await resizeView(app, width, height);
      // The counter's help is the one that drew its groups over each other, with the focus out of the field.
      await blur(app);
      await press(app, Key.F1);
      await waitFor(async () => (await count(app, ".shortcut-help-group")) > 0, 5000, `the help of ${page.name}`);
      const seen = await helpFaults(app);
      await app.screenshot(`help-${page.name}-${width}x${height}`);
      assert.ok(seen.groups >= 2, `${page.name}: ${seen.groups} groups`);
      for (const fault of seen.faults) faults.push(`${page.name} at ${width}x${height}: ${fault}`);
      await press(app, Key.ESCAPE);
      await waitFor(async () => (await count(app, ".shortcut-help-dialog")) === 0, 3000, "the help to close");
    }
    await resizeView(app, 1366, 820);
  }
  assert.deepEqual(faults, []);
});
