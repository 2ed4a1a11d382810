// Replies crossing the window's bridge: a large one crosses as ASCII text
// (an 8-bit string in the engines), a small one as it is written, and the
// page reads the same values as velm-cmd answers. The tests are independent
// of each other.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startProgram } from "./harness.mjs";
import { execute, removeFolder, velmCmd } from "./support.mjs";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const PRODUCTS = 3000;

// The reply's text exactly as the page's bridge call receives it.
const RAW_CALL = `
  const [name, args, done] = arguments;
  window.webkit.messageHandlers.velm.postMessage({ name, args, bytes: [] }).then(done, (e) => done({ thrown: String(e) }));`;

describe("replies across the bridge", () => {
  let app;
  let dataHome;
  before(async () => {
    dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "velm-bridge-replies-"));
    velmCmd(dataHome, [["unit_create", { name: "Thùng" }]]);
    // Names with every length of UTF-8 form, a character beyond U+FFFF, quotes, a backslash and a tab.
    execute(dataHome, `
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTS})
      INSERT INTO products(name, code, barcode, sale_price, latest_cost, stock, unit_name, low_stock, status, emoji)
      SELECT CASE i % 3 WHEN 0 THEN 'Bánh "quy" bơ hộp thiếc ' WHEN 1 THEN 'NƯỚC \\ suối ' || char(9) || '€ ' ELSE 'Kẹo 𝄞 dẻo ' END || i,
             'BR' || i, '89' || (100000000000 + i), 1000 + i, 500, i % 50, 'Thùng', 0, 'active', '🍫' FROM n;`);
    app = await startProgram({ dataHome });
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("a large reply crosses in ASCII and reads back as velm-cmd's value", { timeout: 60000 }, async () => {
    for (const name of ["sales_products_list", "products_list"]) {
      const text = await app.driver.executeAsyncScript(RAW_CALL, name, "{}");
      assert.equal(typeof text, "string", `${name}: ${JSON.stringify(text)?.slice(0, 200)}`);
      assert.ok(text.length > 64 * 1024, `${name}: ${text.length} characters`);
      const wide = [...text].findIndex((c) => c.charCodeAt(0) > 0x7f);
      assert.equal(wide, -1, `${name}: a character beyond ASCII at ${wide}`);
      const [expected] = velmCmd(dataHome, [[name, {}]]);
      assert.deepEqual(JSON.parse(text), { ok: true, value: expected });
      assert.ok(expected.length >= PRODUCTS, `${name}: ${expected.length} products`);
    }
  });

  test("a small reply crosses as it is written", { timeout: 30000 }, async () => {
    const text = await app.driver.executeAsyncScript(RAW_CALL, "units_list", "{}");
    assert.equal(typeof text, "string");
    assert.ok(text.includes("Thùng"), text);
    assert.deepEqual(JSON.parse(text), { ok: true, value: velmCmd(dataHome, [["units_list", {}]])[0] });
  });
});
