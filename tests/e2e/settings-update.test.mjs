// The update flow from the Settings page against a loopback HTTPS server and
// a test build configured for it: no server (the automatic check silent, a
// manual one worded), a package signed with another key, then the real
// cycle: check, banner and chip, download to 100 %, install when closing,
// the close dialog, and the restart into the new version.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { buildDir, root, startProgram } from "./harness.mjs";
import { Key, chord, count, dataDir, text, waitFor, waitForText } from "./sales-support.mjs";

const oldProgram = path.join(buildDir, "velm-e2e-update");
const newProgram = path.join(buildDir, "velm-e2e-update-next");

let work;
let keys;
let site;
let server;
let port;
let app;
let next;

function startServer(accept) {
  return new Promise((resolve, reject) => {
    const child = spawn("stdbuf", ["-oL", "openssl", "s_server", "-accept", accept, "-WWW",
      "-cert", path.join(keys, "server.pem"), "-key", path.join(keys, "server.key")], { cwd: site, stdio: ["ignore", "pipe", "ignore"] });
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      // "ACCEPT 127.0.0.1:<port>" for port 0, a bare "ACCEPT" for a given port.
      const found = /ACCEPT(?: 127\.0\.0\.1:(\d+))?\n/.exec(out);
      if (found) resolve({ child, port: Number(found[1] ?? accept.split(":")[1]) });
    });
    child.on("exit", (code) => reject(new Error(`openssl s_server exited with ${code}: ${out}`)));
  });
}

async function stopServer() {
  if (!server) return;
  const exited = new Promise((r) => server.child.once("exit", r));
  server.child.kill();
  await exited;
  server = null;
}

/** Serves one of the prepared release folders at /r. */
function serve(release) {
  const link = path.join(site, "r");
  fs.rmSync(link, { force: true, recursive: true, maxRetries: 5, retryDelay: 200 });
  fs.symlinkSync(path.join(work, release), link);
}

const release = (key, folder) =>
  execFileSync(path.join(root, "tools/make-release.sh"), ["-e", newProgram, "-v", next, "-k", path.join(keys, key),
    "-u", `https://127.0.0.1:${port}/r`, "-o", path.join(work, folder), "-n", "Bản thử nghiệm", "-l", "recommended"], { stdio: "ignore" });

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-setupdate-"));
  keys = path.join(work, "keys");
  site = path.join(work, "site");
  fs.mkdirSync(site);
  fs.mkdirSync(path.join(work, "home"));
  execFileSync(path.join(root, "tests/update/make-test-keys.sh"), [keys]);
  next = JSON.parse(fs.readFileSync(path.join(buildDir, "velm-e2e-update-next.version.json"), "utf8")).version;
  // A port that is free now; the server is started on it only later.
  server = await startServer("127.0.0.1:0");
  port = server.port;
  await stopServer();
  release("minisign.key", "good");
  release("other.key", "bad");

  fs.mkdirSync(path.join(work, "install"));
  fs.copyFileSync(oldProgram, path.join(work, "install", "velm"));
  fs.chmodSync(path.join(work, "install", "velm"), 0o755);
  app = await startProgram({
    dataHome: path.join(work, "home"),
    env: {
      VELM_BIN: path.join(work, "install", "velm"),
      VELM_TEST_UPDATE_ENDPOINT: `https://127.0.0.1:${port}/r/releases/latest.json`,
      VELM_TEST_UPDATE_PUBKEY: fs.readFileSync(path.join(keys, "minisign.pub")).toString("base64"),
      VELM_TEST_UPDATE_CA: path.join(keys, "ca.pem"),
    },
  });
});

after(async () => {
  await app?.stop();
  await stopServer();
  if (work) fs.rmSync(work, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
});

const storage = (key) => app.driver.executeScript("return localStorage.getItem(arguments[0])", key);
const click = (label) => app.driver.findElement(app.By.xpath(`//button[normalize-space(.)='${label}']`)).click();
const step = (name) => console.log(`# ${new Date().toISOString()} ${name}`);

test("the update cycle from the Settings page", { timeout: 280000 }, async () => {
  const { driver } = app;
  // No server: the automatic check 15 s after start fails without a word.
  await waitFor(async () => (await storage("velm.update.last-check-result")) === "failed", 25000, "the automatic check");
  assert.equal(await count(app, ".app-toast, .error-banner, [role=alert]"), 0, "a silent automatic check");
  await chord(app, [Key.CONTROL], ",");
  await driver.wait(async () => (await count(app, ".settings-nav")) === 1, 8000);
  await driver.findElement(app.By.css(".settings-nav [data-group=update]")).click();
  await waitForText(app, "[data-testid=update-phase-label]", "Chưa thể cập nhật");
  assert.equal(await count(app, "[data-testid=update-error]"), 0);
  await click("Kiểm tra cập nhật");
  await waitForText(app, "[data-testid=update-error] span", "Không thể kết nối máy chủ cập nhật. Bạn vẫn có thể dùng ứng dụng bình thường.", 20000);
  await app.screenshot("settings-update-no-server");

  step("no server done");
  // A package signed with another key is refused.
  server = await startServer(`127.0.0.1:${port}`);
  serve("bad");
  await click("Kiểm tra cập nhật");
  await waitForText(app, "[data-testid=update-phase-label]", "Có phiên bản mới", 20000);
  assert.equal(await text(app, "[data-testid=update-release] .eod-eyebrow"), "NÊN CẬP NHẬT");
  step("bad release found");
  await click("Tải bản cập nhật");
  await waitForText(app, "[data-testid=update-error] span", "Bản cập nhật không vượt qua kiểm tra chữ ký và đã bị từ chối.", 60000);

  step("bad signature refused");
  // The real release: found, shown in the banner and the top bar's chip.
  serve("good");
  await click("Kiểm tra cập nhật");
  await waitForText(app, "[data-testid=update-phase-label]", "Có phiên bản mới", 20000);
  const current = await text(app, "[data-testid=update-current-version]");
  assert.notEqual(current, next);
  assert.match(await text(app, ".software-update-banner strong"), new RegExp(`Có phiên bản mới ${next.replace(/\./g, "\\.")}`));
  assert.ok(await driver.executeScript("return document.body.innerText.includes(arguments[0])", `Có bản mới v${next}`), "the top bar's chip");
  await app.screenshot("settings-update-available");

  step("good release found");
  // Every percentage the panel shows while downloading.
  await driver.executeScript(`
    window.__percents = [];
    new MutationObserver(() => {
      const shown = document.querySelector("[data-testid=update-progress-text]")?.textContent;
      if (shown && window.__percents.at(-1) !== shown) window.__percents.push(shown);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
  await driver.findElement(app.By.css("[data-testid=update-release]")).findElement(app.By.xpath(".//button[normalize-space(.)='Cập nhật khi đóng']")).click();
  await waitForText(app, "[data-testid=update-phase-label]", "Đã tải xong, sẵn sàng cài", 90000);
  const percents = await driver.executeScript("return window.__percents");
  // Before the first event the size is not known yet; then percentages only, up to 100 %.
  const shown = percents[0] === "Đang nhận dữ liệu..." ? percents.slice(1) : percents;
  assert.ok(shown.length > 1 && shown.every((p) => /^\d+%$/.test(p)), JSON.stringify(percents));
  assert.equal(percents.at(-1), "100%", JSON.stringify(percents));
  await waitForText(app, ".update-scheduled-note", "Bản này sẽ được cài khi bạn xác nhận đóng ứng dụng.");
  assert.equal(await storage("velm.update.scheduled-version"), next);
  assert.match(await text(app, ".software-update-banner"), /Đã lên lịch/);
  await app.screenshot("settings-update-ready");

  step("downloaded");
  // Closing offers the update; confirming backs up, installs and restarts.
  await app.requestClose();
  await waitForText(app, "#close-app-title", "Cập nhật và đóng ứng dụng?");
  assert.equal(await text(app, ".app-confirm-dialog p"), `Ứng dụng sẽ sao lưu dữ liệu, cài phiên bản ${next} rồi mở lại.`);
  await app.screenshot("settings-update-close-dialog");
  // The answer races the window's end, which also ends the WebDriver session.
  await app.driver.findElement(app.By.xpath("//*[contains(@class,'app-confirm-dialog')]//button[normalize-space(.)='Cập nhật và mở lại']")).click().catch(() => undefined);

  const data = dataDir(app.dataHome);
  const journalPath = path.join(data, "updates", "update-journal.json");
  const journal = await waitFor(() => {
    const body = fs.existsSync(journalPath) ? fs.readFileSync(journalPath, "utf8") : "";
    const parsed = body ? JSON.parse(body) : null;
    return parsed?.phase === "successful" ? parsed : null;
  }, 60000, "the journal to become successful");
  assert.equal(journal.sourceVersion, current);
  assert.equal(journal.targetVersion, next);
  assert.deepEqual(fs.readFileSync(path.join(work, "install", "velm")), fs.readFileSync(newProgram));
  const db = path.join(data, "velm.sqlite3");
  assert.equal(execFileSync("sqlite3", [db, "SELECT source_version, target_version, status FROM software_update_history"], { encoding: "utf8" }),
    `${current}|${next}|successful\n`);
  assert.equal(execFileSync("sqlite3", [db, "SELECT COUNT(*) FROM backup_history WHERE operation = 'before_update' AND status = 'success'"], { encoding: "utf8" }), "1\n");
  assert.ok(fs.existsSync(journal.backupFile), "the before-update backup file");
});
