// An open order holds at most as many lines as its save takes: with a full
// order the counter refuses the line one more, where it would be added (a
// scan with real X keys, the quick add), and the order goes on saving. Read
// back from the database.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  blur, count, focusSearch, freshDataHome, productInput, query, removeFolder, startSales, velmCmd, waitFor, waitForFocus, waitForText,
} from "./support.mjs";
import { closeDialogs, xburst, xkey, xtype } from "./xkeys.mjs";

const FULL = "44444444-4444-4444-8444-444444444444";
const code = (n) => `89300080${String(n).padStart(5, "0")}`;
const ONE_MORE = code(201);
const REFUSED = "Mỗi đơn được có tối đa 200 mặt hàng.";
const ERROR = ".notice--error:not(.notice--save) span";

describe("an order of 200 lines", () => {
  let app;
  let dataHome;

  before(async () => {
    let answers;
    ({ dataHome, answers } = freshDataHome("velm-cart-line-limit-", Array.from({ length: 201 }, (_, i) =>
      ["product_create", productInput(`Bút bi số ${i + 1}`, { barcode: code(i + 1), price: 5000, stock: 50 })])));
    const items = answers.slice(0, 200).map((a) => ({ productId: a.id, quantity: 1, unitPrice: 5000 }));
    velmCmd(dataHome, [["sale_draft_save", { input: {
      id: FULL, label: "Đơn 01", customerName: "", customerPhone: "", note: "", paymentMethod: "cash", cashReceived: 0, items,
    } }]]);
    app = await startSales({ dataHome });
    await waitFor(async () => (await count(app, ".sales-cart-table tbody tr")) === 200, 10000, "the 200 lines");
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  const stored = () => query(dataHome, `SELECT customer_name AS name, (SELECT count(*) FROM sale_draft_items WHERE draft_id = id) AS lines
    FROM sale_drafts WHERE id = '${FULL}'`)[0];

  test("a scan of one more product is refused in the search field, and the order keeps saving", async () => {
    await focusSearch(app);
    xburst(app, ONE_MORE);
    await waitForText(app, ERROR, REFUSED);
    assert.equal(await count(app, ".sales-cart-table tbody tr"), 200);
    // The name typed next reaches the database, with the 200 lines.
    await app.driver.findElement(app.By.id("sales-customer-name")).click();
    await waitForFocus(app, "sales-customer-name");
    xtype(app, "Chi Lan");
    await waitFor(() => stored().name === "Chi Lan", 5000, () => "the name stored");
    assert.deepEqual(stored(), { name: "Chi Lan", lines: 200 });
    assert.equal(await count(app, ".notice--save"), 0);
  });

  test("the quick add makes no product it cannot add", async () => {
    const products = () => query(dataHome, "SELECT count(*) AS n FROM products")[0].n;
    const before = products();
    await blur(app);
    await app.driver.findElement(app.By.css(".sales-quick-add")).click();
    await waitForFocus(app, "sales-quick-name");
    xtype(app, "But chi");
    await app.driver.findElement(app.By.id("sales-quick-price")).click();
    xtype(app, "3000");
    xkey(app, "Return");
    await waitForText(app, ERROR, REFUSED);
    assert.equal(await count(app, "#sales-quick-add"), 1, "the dialog stays open");
    assert.equal(products(), before);
    await closeDialogs(app);
    assert.deepEqual(stored(), { name: "Chi Lan", lines: 200 });
  });
});
