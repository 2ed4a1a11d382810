// The automatic update check's 24-hour rule and a build without an update
// key, in the release program (which has none). The two tests are
// independent of each other.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { startProgram } from "./harness.mjs";
import { chord, count, storage, text, waitForText } from "./support.mjs";

const HOUR = 3_600_000;
let app;

before(async () => {
  app = await startProgram();
});
after(async () => {
  await app?.stop();
});

/** Writes the last check, then loads the page again: the shell starts over with its 15 s timer. */
async function restartPageWithLastCheck(hoursAgo) {
  const at = Date.now() - hoursAgo * HOUR;
  await app.driver.executeScript(
    "localStorage.setItem('velm.update.last-check', String(arguments[0])); localStorage.setItem('velm.update.last-check-result', 'up_to_date'); location.reload();",
    at,
  );
  await app.driver.wait(async () => (await count(app, ".app-shell")) === 1, 15000);
  return at;
}

test("23 hours after an up-to-date check no automatic check runs; 25 hours after, one runs 15 s after start", { timeout: 90000 }, async () => {
  const recent = await restartPageWithLastCheck(23);
  await new Promise((r) => setTimeout(r, 17000));
  assert.equal(await storage(app, "velm.update.last-check"), String(recent));
  assert.equal(await storage(app, "velm.update.last-check-result"), "up_to_date");

  const old = await restartPageWithLastCheck(25);
  // Timed from the page's own start, not from when the test saw it: on a busy machine the shell can
  // show seconds after the page began.
  const started = await app.driver.executeScript("return Date.now() - performance.now()");
  await new Promise((r) => setTimeout(r, Math.max(0, started + 12000 - Date.now())));
  assert.equal(await storage(app, "velm.update.last-check"), String(old), "not before 15 s");
  await app.driver.wait(async () => (await storage(app, "velm.update.last-check")) !== String(old), 15000);
  assert.ok(Date.now() - started >= 14000);
  // Without a key the check fails; the automatic one says nothing.
  assert.equal(await storage(app, "velm.update.last-check-result"), "failed");
  assert.equal(await count(app, "[role=alert]"), 0);
});

test("a manual check in a build without a key says so", { timeout: 30000 }, async () => {
  await chord(app, [Key.CONTROL], ",");
  await app.driver.wait(async () => (await count(app, ".settings-nav")) === 1, 8000);
  await app.driver.findElement(app.By.css(".settings-nav [data-group=update]")).click();
  await waitForText(app, "[data-testid=update-phase-label]", "Chưa thể cập nhật");
  await app.driver.findElement(app.By.xpath("//button[normalize-space(.)='Kiểm tra cập nhật']")).click();
  await waitForText(app, "[data-testid=update-error] span", "Bản cài này chưa được cấu hình máy chủ cập nhật.", 10000);
  assert.match(await text(app, "[data-testid=update-current-version]"), /^\d+\.\d+\.\d+/);
  await app.screenshot("settings-update-no-key");
});
