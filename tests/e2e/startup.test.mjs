// How the program starts and stops outside a WebDriver session, and what it
// keeps across a restart. The tests are independent of each other.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { groupEnded, programPath, startProgram, startXvfb } from "./harness.mjs";
import { databaseFile, dataDir, removeFolder, waitFor } from "./support.mjs";

/** Whether WebKit has written `text` into the local storage files of the data folder (its database or its log). */
function inLocalStorageFiles(dataHome, text) {
  const folder = path.join(dataDir(dataHome), "webview", "localstorage");
  if (!fs.existsSync(folder)) return false;
  const wanted = Buffer.from(text);
  return fs.readdirSync(folder).some((name) => {
    const file = path.join(folder, name);
    try {
      return fs.statSync(file).isFile() && fs.readFileSync(file).includes(wanted);
    } catch {
      return false; // a log file removed meanwhile
    }
  });
}

function runProgram(env, ms = 15000) {
  return new Promise((resolve, reject) => {
    // Its own group, so that its web processes are waited for before the
    // caller removes their folders.
    const child = spawn(programPath, [], { env: { ...process.env, ...env }, stdio: ["ignore", "ignore", "pipe"], detached: true });
    let stderr = "";
    child.stderr.on("data", (d) => (stderr += d));
    const timer = setTimeout(() => {
      groupEnded(child.pid, 0).finally(() => reject(new Error(`still running after ${ms} ms: ${stderr}`)));
    }, ms);
    child.on("exit", (code) => {
      clearTimeout(timer);
      groupEnded(child.pid).then(() => resolve({ code, stderr }), reject);
    });
  });
}

test("a failing setup hook ends the program with 101 and the setup line", { timeout: 30000 }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-"));
  const xvfb = await startXvfb();
  try {
    const updates = path.join(dataDir(home), "updates");
    fs.mkdirSync(updates, { recursive: true });
    fs.writeFileSync(path.join(updates, "update-journal.json"), "{");
    const { code, stderr } = await runProgram({ DISPLAY: xvfb.display, XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache") });
    assert.equal(code, 101);
    assert.match(stderr, /^Failed to setup app: error encountered during setup hook: Không thể đọc trạng thái cập nhật: Internal\(/m);
  } finally {
    await xvfb.stop();
    removeFolder(home);
  }
});

test("without a display the program ends with 101", { timeout: 30000 }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-"));
  try {
    const env = { XDG_DATA_HOME: home, DISPLAY: "", WAYLAND_DISPLAY: "" };
    const { code, stderr } = await runProgram(env);
    assert.equal(code, 101);
    assert.match(stderr, /running the application failed/);
  } finally {
    removeFolder(home);
  }
});

test("the page's local storage survives a restart", { timeout: 60000 }, async () => {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-"));
  try {
    const first = await startProgram({ dataHome });
    try {
      await first.driver.executeScript("localStorage.setItem('velm.e2e', 'còn đây')");
      // WebKit writes local storage to disk a moment after the change, later on a busy machine.
      await waitFor(() => inLocalStorageFiles(dataHome, "velm.e2e"), 15000, "the item in the local storage files");
      await first.driver.close();
      assert.equal(await first.exitCode(), 0);
    } finally {
      await first.stop();
    }
    const second = await startProgram({ dataHome });
    try {
      assert.equal(await second.driver.executeScript("return localStorage.getItem('velm.e2e')"), "còn đây");
      assert.ok(fs.existsSync(databaseFile(dataHome)));
    } finally {
      await second.stop();
    }
  } finally {
    removeFolder(dataHome);
  }
});

test("a link that would open a new window is handed to the link-opening service", { timeout: 30000 }, async () => {
  const app = await startProgram();
  try {
    const { driver } = app;
    await driver.executeScript(`
      const a = document.createElement("a");
      a.id = "e2e-link"; a.href = "https://example.com/"; a.target = "_blank"; a.textContent = "liên kết";
      a.style.cssText = "position:fixed;left:400px;top:400px;z-index:99999;font-size:24px;background:#fff";
      document.body.appendChild(a);
      window.__e2eCancelled = null;
      window.addEventListener("click", (e) => { window.__e2eCancelled = e.defaultPrevented; });`);
    await driver.findElement(app.By.id("e2e-link")).click();
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await driver.executeScript("return window.__e2eCancelled"), true);
    assert.equal((await driver.getAllWindowHandles()).length, 1);
    assert.equal(await driver.executeScript("return location.origin"), "velm://localhost");
  } finally {
    await app.stop();
  }
});

test("without --automation no inspector port is opened", { timeout: 30000 }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-"));
  const xvfb = await startXvfb();
  const net = await import("node:net");
  const port = await new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
  const child = spawn(programPath, [], {
    env: { ...process.env, DISPLAY: xvfb.display, XDG_DATA_HOME: home, XDG_CACHE_HOME: home, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}` },
    stdio: "ignore",
    detached: true,
  });
  try {
    await new Promise((r) => setTimeout(r, 2500));
    assert.equal(child.exitCode, null, "the program should still run");
    const connected = await new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1", () => { socket.destroy(); resolve(true); });
      socket.on("error", () => resolve(false));
    });
    assert.equal(connected, false);
  } finally {
    try { process.kill(-child.pid, "SIGTERM"); } catch { /* gone */ }
    await groupEnded(child.pid);
    await xvfb.stop();
    removeFolder(home);
  }
});

test("revealing a file answers once, without a file manager too", { timeout: 30000 }, async () => {
  const app = await startProgram({ env: { DBUS_SESSION_BUS_ADDRESS: "" } });
  try {
    const file = databaseFile(app.dataHome);
    const reply = await app.call("shell.opener.reveal", { paths: [file] });
    // With no file manager on this machine the refusal is a text for the page.
    assert.ok(reply.ok === true || typeof reply.error === "string", JSON.stringify(reply));
    assert.deepEqual(await app.call("shell.opener.reveal", { paths: ["relative/path"] }), { ok: false, error: "Đường dẫn tệp không hợp lệ." });
  } finally {
    await app.stop();
  }
});
