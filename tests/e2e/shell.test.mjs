// The window, the embedded page, the command channel and the security
// policy, against the real program. The tests are independent of each other.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { startProgram } from "./harness.mjs";

describe("the program's window", () => {
  let app;
  before(async () => { app = await startProgram(); });
  after(async () => { await app?.stop(); });

  test("has the title, the size and the minimum size", { timeout: 30000 }, async () => {
    assert.equal(await app.driver.getTitle(), "VELM Compact");
    const inner = await app.driver.executeScript("return [window.innerWidth, window.innerHeight]");
    assert.deepEqual(inner, [1366, 820]);
    await app.driver.manage().window().setRect({ width: 800, height: 600 });
    const shrunk = await app.driver.manage().window().getRect();
    assert.deepEqual([shrunk.width, shrunk.height], [1024, 768]);
    await app.driver.manage().window().setRect({ width: 1366, height: 820 });
  });

  test("renders the embedded page", { timeout: 30000 }, async () => {
    const file = await app.screenshot("window");
    assert.ok(fs.statSync(file).size > 2000);
    const origin = await app.driver.executeScript("return location.origin + location.pathname");
    assert.equal(origin, "velm://localhost/index.html");
    const text = await app.driver.executeScript("return document.getElementById('root').innerText");
    assert.ok(text.trim().length > 0);
  });

  test("carries a command call and its answer", { timeout: 30000 }, async () => {
    const created = await app.call("unit_create", { name: "  Thùng 24 lon " });
    assert.deepEqual(created, { ok: true, value: "Thùng 24 lon" });
    const units = await app.call("units_list", {});
    assert.equal(units.ok, true, JSON.stringify(units));
    assert.ok(units.value.includes("Thùng 24 lon"), JSON.stringify(units.value));
    const refused = await app.call("unit_create", { name: "   " });
    assert.equal(refused.ok, false);
    assert.equal(typeof refused.error, "object");  // a command's error is the error object, not text
    const version = await app.call("shell.app.version", {});
    assert.deepEqual(version, { ok: true, value: "0.1.5" });
  });

  test("an unknown command and a refused operation reach the page as text", { timeout: 30000 }, async () => {
    assert.deepEqual(await app.call("no_such_command", {}), { ok: false, error: "Command no_such_command not found" });
    assert.deepEqual(await app.call("shell.window.close", {}), { ok: false, error: "Command shell.window.close not allowed by ACL" });
    assert.deepEqual(await app.call("shell.process.exit", {}), { ok: false, error: "Command shell.process.exit not allowed by ACL" });
  });

  test("an external request is blocked by the page's policy", { timeout: 30000 }, async () => {
    // Each request must fail with a policy violation, not a network error.
    const blocked = (trigger) => app.driver.executeAsyncScript(`
      const done = arguments[0];
      const seen = [];
      document.addEventListener("securitypolicyviolation", (e) => seen.push(e.violatedDirective + " " + e.blockedURI));
      const finish = (outcome) => setTimeout(() => done(outcome + " | " + seen.join(",")), 200);
      ${trigger}`);
    assert.match(await blocked(`fetch("https://example.com/data.json").then(() => finish("fetched"), () => finish("rejected"));`),
      /^rejected \| connect-src https:\/\/example\.com\/data\.json/);
    assert.match(await blocked(`const img = new Image(); img.onerror = () => finish("error"); img.onload = () => finish("loaded");
      img.src = "https://example.com/pixel.png"; document.body.appendChild(img);`),
      /^error \| img-src https:\/\/example\.com\/pixel\.png/);
    // A data: image is allowed.
    assert.match(await blocked(`const img = new Image(); img.onload = () => finish("loaded"); img.onerror = () => finish("error");
      img.src = "data:image/gif;base64,R0lGODlhAQABAAAAACw="; document.body.appendChild(img);`), /^loaded \| $/);
  });

  test("navigation to another origin is refused", { timeout: 30000 }, async () => {
    // about:blank would load at once if it were allowed; the remote address
    // fails here anyway for want of a network, so it alone would prove little.
    const before = await app.driver.executeScript("return location.href");
    for (const address of ["about:blank", "https://example.com/"]) {
      await app.driver.executeScript(`window.__e2eStillHere = true; location.href = ${JSON.stringify(address)}`);
      await new Promise((r) => setTimeout(r, 500));
      const now = await app.driver.executeScript("return [location.href, window.__e2eStillHere === true]");
      assert.deepEqual(now, [before, true], address);
    }
  });
});

describe("closing", () => {
  test("closing the window ends the program with exit code 0", { timeout: 30000 }, async () => {
    const app = await startProgram();
    try {
      await app.driver.close();
      assert.equal(await app.exitCode(), 0);
    } finally {
      await app.stop();
    }
  });

  test("destroying the window from the page ends the program with exit code 0", { timeout: 30000 }, async () => {
    const app = await startProgram();
    try {
      await app.driver.executeScript(
        // Later, so the driver has its answer before the window is gone.
        "setTimeout(() => window.webkit.messageHandlers.velm.postMessage({ name: 'shell.window.destroy', args: JSON.stringify({ label: 'main' }) }), 100)");
      assert.equal(await app.exitCode(), 0);
    } finally {
      await app.stop();
    }
  });
});

describe("a session that cannot start", () => {
  test("fails within a bounded time and shows the driver's log", { timeout: 30000 }, async () => {
    const started = Date.now();
    await assert.rejects(
      startProgram({ binary: "/bin/false", sessionTimeoutMs: 4000 }),
      (error) => /Driver log/.test(error.message));
    assert.ok(Date.now() - started < 15000);
  });
});

describe("the close request", () => {
  test("reaches each listener of the page and keeps the window", { timeout: 30000 }, async () => {
    const app = await startProgram();
    try {
      const { driver } = app;
      await driver.executeScript(`window.__e2eEvents = [];
        window.addEventListener("velm:shell-event", (e) => window.__e2eEvents.push(e.detail));`);
      const listen = await app.call("shell.event.listen", { event: "shell://close-requested", target: { kind: "WebviewWindow", label: "main" } });
      assert.equal(listen.ok, true, JSON.stringify(listen));
      const mine = () => driver.executeScript(`return window.__e2eEvents.filter((d) => d.id === ${listen.value})`);
      app.requestClose();
      await driver.wait(async () => (await mine()).length > 0, 5000);
      assert.deepEqual(await mine(), [{ event: "shell://close-requested", id: listen.value, payload: null }]);
      assert.equal(await driver.getTitle(), "VELM Compact");  // the window stays: the page decides

      assert.deepEqual(await app.call("shell.event.unlisten", { event: "shell://close-requested", eventId: listen.value }), { ok: true, value: null });
      await driver.executeScript("window.__e2eEvents = []");
      app.requestClose();
      await new Promise((r) => setTimeout(r, 500));
      assert.deepEqual(await mine(), []);
    } finally {
      await app.stop();
    }
  });
});
