// A long debt book in the real window: only the groups of rows near sight
// are built, the others are empty boxes of the same height, so the list
// scrolls, and the keys move through it, as if every row were there.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { count, execute, freshDataHome, removeFolder, startOnPage, waitFor } from "./support.mjs";
import { xkey } from "./xkeys.mjs";

const ACCOUNTS = 130;

// Each group's top and height, the list's scroll height, and which rows it holds.
const shape = (app) => app.driver.executeScript(`
  const list = document.querySelector(".debt-accounts");
  const groups = [...list.querySelectorAll(".debt-account-group")];
  return {
    scrollHeight: list.scrollHeight,
    groups: groups.map((g) => ({ top: g.offsetTop - list.firstElementChild.offsetTop, height: g.getBoundingClientRect().height,
      rows: g.querySelectorAll(".debt-account").length, unbuilt: g.classList.contains("is-unbuilt") })),
  };`);

// The place in the book (1…) of the row under the list's middle, and of the focused row, with whether it is in sight.
const inSight = (app) => app.driver.executeScript(`
  const list = document.querySelector(".debt-accounts");
  const box = list.getBoundingClientRect();
  const under = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)?.closest(".debt-account");
  const focused = document.activeElement?.closest?.(".debt-account");
  const f = focused?.getBoundingClientRect();
  return {
    middle: under ? Number(under.getAttribute("aria-posinset")) : 0,
    focused: focused ? Number(focused.getAttribute("aria-posinset")) : 0,
    focusedShown: !!f && f.top >= box.top - 1 && f.bottom <= box.bottom + 1,
  };`);

describe("a long debt book", () => {
  let app;
  let dataHome;
  before(async () => {
    ({ dataHome } = freshDataHome("velm-debts-long-"));
    execute(dataHome, `
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ACCOUNTS})
      INSERT INTO debtors(name, normalized_name, phone, balance)
      SELECT 'Khách thử ' || printf('%04d', i), 'khach thu ' || printf('%04d', i), '09' || printf('%08d', i), 1000 * i FROM n;`);
    app = await startOnPage(dataHome, "4", "debt-account-search");
    await waitFor(async () => (await count(app, ".debt-account")) > 0, 10000, "the rows");
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("groups far from sight hold no rows but keep a full group's height", async () => {
    const { groups, scrollHeight } = await shape(app);
    assert.equal(groups.length, 7);
    assert.ok(groups.some((g) => g.unbuilt), "some groups are not built");
    assert.ok(groups.reduce((sum, g) => sum + g.rows, 0) < ACCOUNTS);
    const built = groups.find((g, i) => i > 0 && i < groups.length - 1 && !g.unbuilt);
    // The first group has no room above it for a focus ring; from the second on, one step apart.
    const step = groups[2].top - groups[1].top;
    groups.forEach((g, i) => {
      assert.equal(g.rows, g.unbuilt ? 0 : i === groups.length - 1 ? ACCOUNTS % 20 : 20, `group ${i}'s rows`);
      if (i > 0 && i < groups.length - 1) assert.equal(g.top, groups[1].top + (i - 1) * step, `group ${i}'s top`);
      if (g.unbuilt) assert.equal(g.height, built.height, `group ${i} as high as a built one`);
    });
    assert.ok(scrollHeight >= groups.at(-1).top + groups.at(-1).height);
  });

  // The web view skips a group out of sight (content-visibility), and while
  // skipped it is as high as its intrinsic size whatever it holds; in sight,
  // or in the frames before the web view sees it has left, it is drawn, and an
  // empty group must keep its height then too (and the size the web view
  // remembers for it). One that collapsed moved every row below it up a group.
  test("a group keeps a full group's height also while the web view draws it", async () => {
    const heights = await app.driver.executeScript(`
      const groups = [...document.querySelectorAll(".debt-accounts .debt-account-group.is-full")];
      const drawn = groups.map((g) => { g.style.contentVisibility = "visible"; return g.getBoundingClientRect().height; });
      for (const g of groups) g.style.contentVisibility = "";
      return groups.map((g, i) => ({ unbuilt: g.classList.contains("is-unbuilt"), drawn: drawn[i] }));`);
    const built = heights.find((g, i) => i > 0 && !g.unbuilt).drawn;
    heights.forEach((g, i) => { if (i > 0) assert.equal(g.drawn, built, `group ${i} (${g.unbuilt ? "unbuilt" : "built"}) drawn ${g.drawn} px high, a built one ${built} px`); });
  });

  test("a scroll to any place shows its rows; a jump builds them within a frame or two", async () => {
    for (const place of [61, 101, 41, 4]) {
      await app.driver.executeScript(`
        const list = document.querySelector(".debt-accounts");
        const row = list.querySelector(".debt-account-group").firstElementChild;
        const pitch = row.getBoundingClientRect().height + parseFloat(getComputedStyle(list).rowGap);
        list.scrollTop = (arguments[0] - 1) * pitch - list.clientHeight / 2 + row.getBoundingClientRect().height / 2;`, place);
      await waitFor(async () => (await inSight(app)).middle === place, 3000, `row ${place} under the middle`);
    }
  });

  test("End, Home and the arrows reach every row through unbuilt groups, each focused row in sight", async () => {
    await app.driver.executeScript("document.querySelector('.debt-account').focus()");
    xkey(app, "End");
    await waitFor(async () => { const s = await inSight(app); return s.focused === ACCOUNTS && s.focusedShown; }, 3000, "the last row");
    // Up across two group boundaries, one real key at a time.
    for (let i = 1; i <= 25; i++) {
      xkey(app, "Up");
      await waitFor(async () => { const s = await inSight(app); return s.focused === ACCOUNTS - i && s.focusedShown; }, 3000, `row ${ACCOUNTS - i}`);
    }
    xkey(app, "Home");
    await waitFor(async () => { const s = await inSight(app); return s.focused === 1 && s.focusedShown; }, 3000, "the first row");
    for (let i = 2; i <= 23; i++) {
      xkey(app, "Down");
      await waitFor(async () => (await inSight(app)).focused === i, 3000, `row ${i}`);
    }
    assert.ok((await inSight(app)).focusedShown);
  });
});
