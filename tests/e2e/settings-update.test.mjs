// The update flow from the Settings page against a loopback HTTPS server and
// a test build configured for it: no server (the automatic check silent, a
// manual one worded), a package signed with another key, then the real
// cycle: check, banner and chip, download to 100 %, install when closing,
// the close dialog, and the restart into the new version.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Key } from "selenium-webdriver";
import {
  chord, count, makeRelease, makeTestKeys, newProgram, nextVersion, queryText, removeFolder, startInstalledProgram, startUpdateServer,
  stopUpdateServer, storage, text, waitFor, waitForSuccessfulJournal, waitForText,
} from "./support.mjs";

let work;
let keys;
let site;
let server;
let port;
let app;
let next;

/** Serves one of the prepared release folders at /r. */
function serve(release) {
  const link = path.join(site, "r");
  removeFolder(link);
  fs.symlinkSync(path.join(work, release), link);
}

const release = (key, folder) =>
  makeRelease({ key: path.join(keys, key), url: `https://127.0.0.1:${port}/r`, out: path.join(work, folder), level: "recommended" });

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-setupdate-"));
  keys = path.join(work, "keys");
  site = path.join(work, "site");
  fs.mkdirSync(site);
  makeTestKeys(keys);
  next = nextVersion();
  // A port that is free now; the server is started on it only later.
  server = await startUpdateServer(site, keys);
  port = server.port;
  await stopUpdateServer(server);
  server = null;
  release("minisign.key", "good");
  release("other.key", "bad");
  app = await startInstalledProgram(work, keys, port);
});

after(async () => {
  await app?.stop();
  await stopUpdateServer(server);
  removeFolder(work);
});

const click = (label) => app.driver.findElement(app.By.xpath(`//button[normalize-space(.)='${label}']`)).click();
const step = (name) => console.log(`# ${new Date().toISOString()} ${name}`);

test("the update cycle from the Settings page", { timeout: 280000 }, async () => {
  const { driver } = app;
  // No server: the automatic check 15 s after start fails without a word.
  await waitFor(async () => (await storage(app, "velm.update.last-check-result")) === "failed", 25000, "the automatic check");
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
  server = await startUpdateServer(site, keys, `127.0.0.1:${port}`);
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
  assert.equal(await storage(app, "velm.update.scheduled-version"), next);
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

  const journal = await waitForSuccessfulJournal(app.dataHome, 60000);
  assert.equal(journal.sourceVersion, current);
  assert.equal(journal.targetVersion, next);
  assert.deepEqual(fs.readFileSync(path.join(work, "install", "velm")), fs.readFileSync(newProgram));
  assert.equal(queryText(app.dataHome, "SELECT source_version, target_version, status FROM software_update_history"),
    `${current}|${next}|successful`);
  assert.equal(queryText(app.dataHome, "SELECT COUNT(*) FROM backup_history WHERE operation = 'before_update' AND status = 'success'"), "1");
  assert.ok(fs.existsSync(journal.backupFile), "the before-update backup file");
});
