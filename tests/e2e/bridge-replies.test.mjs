// Replies crossing the window's bridge: a large one crosses as ASCII text
// (an 8-bit string in the engines), a small one as it is written, and the
// page reads the same values as velm-cmd answers. Calls with byte arrays
// cross as framed request bodies to the command channel's scheme. The tests
// are independent of each other.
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
  window.webkit.messageHandlers.velm.postMessage({ name, args }).then(done, (e) => done({ thrown: String(e) }));`;

// A framed call as the page makes one, answering the reply's head and text.
// `body` gives the request's body instead: a list of texts and picture
// sizes (a picture of size n: a PNG signature, then n - 8 bytes of `seed`).
const FRAMED_CALL = `
  const [name, parts, method, seed, done] = arguments;
  const encoder = new TextEncoder();
  const pieces = parts.map((part) => {
    if (typeof part === "string") return encoder.encode(part);
    const bytes = new Uint8Array(part).fill(seed);
    bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    return bytes;
  });
  const body = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
  pieces.reduce((at, p) => (body.set(p, at), at + p.length), 0);
  fetch("ipc://localhost/" + name, method === "GET" ? {} : { method, body })
    .then((r) => r.arrayBuffer())
    .then((buffer) => {
      const reply = new Uint8Array(buffer);
      const end = reply.indexOf(10);
      const head = new TextDecoder().decode(reply.subarray(0, end));
      const text = new TextDecoder().decode(reply.subarray(end + 1, end + 1 + Number(head.split(" ")[0])));
      done({ head, text, size: reply.length });
    }, (e) => done({ thrown: String(e) }));`;

// A framed body: the head for the text and the arrays' sizes, then them.
function framed(text, ...sizes) {
  return [`${Buffer.byteLength(text)}${sizes.map((n) => " " + n).join("")}\n`, text, ...sizes];
}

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

  const qrInput = (bytes) => JSON.stringify({ input: { bankName: "Ngân hàng Á Châu", accountNumber: "0123456789", accountHolder: "NGUYEN VAN A",
    qrImageMimeType: "image/png", qrImageBytes: bytes, removeImage: false } });

  test("a call with a picture crosses as one body; the saved picture is not sent back", { timeout: 30000 }, async () => {
    const size = 300 * 1024;
    const reply = await app.driver.executeAsyncScript(FRAMED_CALL, "settings_qr_update", framed(qrInput("\udc00" + "0"), size), "POST", 7);
    assert.equal(reply.head, `${Buffer.byteLength(reply.text)} =0`, JSON.stringify(reply).slice(0, 300));
    assert.equal(reply.size, reply.head.length + 1 + Buffer.byteLength(reply.text));
    const { ok, value } = JSON.parse(reply.text);
    assert.equal(ok, true);
    assert.equal(value.qrImageBytes, "\udc000");
    assert.equal(value.bankName, "Ngân hàng Á Châu");
    const [stored] = velmCmd(dataHome, [["settings_get", {}]]);
    assert.equal(stored.qrImageBytes.length, size);
    assert.deepEqual(stored.qrImageBytes.slice(0, 10), [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 7, 7]);
    assert.equal(stored.bankName, "Ngân hàng Á Châu");
  });

  test("a body that is not what its head says is refused, and nothing is stored", { timeout: 60000 }, async () => {
    const before = velmCmd(dataHome, [["settings_get", {}]])[0];
    const text = qrInput("\udc00" + "0");
    const refusal = "invalid call: expected POST ipc://localhost/<name> with a framed body";
    const cases = [
      ["no head line", "settings_qr_update", [text, 100], "POST", refusal],
      ["a body shorter than its head", "settings_qr_update", [`${Buffer.byteLength(text)} 101\n`, text, 100], "POST", refusal],
      ["a body longer than its head", "settings_qr_update", [`${Buffer.byteLength(text)} 99\n`, text, 100], "POST", refusal],
      ["a reference in a call", "settings_qr_update", [`${Buffer.byteLength(text)} =0\n`, text], "POST", refusal],
      ["an escaped NUL in the name", "settings_qr_update%00x", framed(text, 100), "POST", refusal],
      ["no body", "settings_qr_update", [], "POST", refusal],
      ["a GET", "settings_get", [], "GET", refusal],
      ["an array its text does not mark", "settings_qr_update", framed(qrInput(null), 100), "POST",
        "invalid call: a byte array sent beside the arguments is not marked in them"],
      ["a service operation with an array", "shell.app.version", framed("{}", 100), "POST",
        "invalid call: a byte array sent beside the arguments is not marked in them"],
    ];
    for (const [label, name, parts, method, error] of cases) {
      const reply = await app.driver.executeAsyncScript(FRAMED_CALL, name, parts, method, 9);
      assert.deepEqual(JSON.parse(reply.text ?? "null"), { ok: false, error }, `${label}: ${JSON.stringify(reply).slice(0, 300)}`);
    }
    assert.deepEqual(velmCmd(dataHome, [["settings_get", {}]])[0], before);
  });
});
