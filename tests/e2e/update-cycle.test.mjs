// One real update cycle: the test program (this version) finds the next
// version at a loopback HTTPS server, downloads and verifies it, prepares
// the install (backup and journal), marks it, installs it over its own file
// and restarts into it; the next version finishes the update at start-up.
// Keys, CA and the release are made here, the release by tools/make-release.sh.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  dataDir, makeRelease, makeTestKeys, must, newProgram, queryText, removeFolder, startInstalledProgram, startUpdateServer, stopUpdateServer,
  waitForSuccessfulJournal,
} from "./support.mjs";

let work;
let server;
let app;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-update-"));
  const keys = path.join(work, "keys");
  const site = path.join(work, "site");
  fs.mkdirSync(site);
  makeTestKeys(keys);
  server = await startUpdateServer(site, keys);
  makeRelease({ key: path.join(keys, "minisign.key"), url: `https://127.0.0.1:${server.port}/r`, out: path.join(site, "r") });
  app = await startInstalledProgram(work, keys, server.port);
});

after(async () => {
  await app?.stop();
  await stopUpdateServer(server);
  removeFolder(work);
});

test("the older build installs the newer one and restarts into it", { timeout: 90000 }, async () => {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 60000 });
  const runtime = await must(app, "update_runtime_info", {});
  const found = await must(app, "shell.updater.check", { timeout: 12000 });
  assert.ok(found, "the check finds the newer version");
  assert.equal(found.currentVersion, runtime.appVersion);
  assert.notEqual(found.version, runtime.appVersion);

  await must(app, "update_preflight_download", {});
  const bytes = await must(app, "shell.updater.download", { rid: found.rid, timeout: 120000 });
  await must(app, "update_prepare_install", { targetVersion: found.version });
  await must(app, "update_mark_installing", { targetVersion: found.version });
  await must(app, "shell.updater.install", { rid: found.rid, bytesRid: bytes.rid });
  assert.deepEqual(fs.readFileSync(path.join(app.dataHome, "..", "install", "velm")), fs.readFileSync(newProgram));
  // The answer races the window's end, which also ends the WebDriver session.
  await app.call("shell.process.restart", {}).catch(() => undefined);

  // The same process, now running the installed file, finishes the update.
  const journal = await waitForSuccessfulJournal(app.dataHome, 30000);
  assert.equal(journal.sourceVersion, runtime.appVersion);
  assert.equal(journal.targetVersion, found.version);
  assert.equal(journal.errorMessage, "");
  const rows = queryText(app.dataHome, "SELECT source_version, target_version, status, error_message FROM software_update_history");
  assert.equal(rows, `${runtime.appVersion}|${found.version}|successful|`);
  // The downloaded package went once the new version had started.
  const updates = fs.readdirSync(path.join(dataDir(app.dataHome), "updates"));
  assert.deepEqual(updates.filter((name) => name.endsWith(".part")), [], updates.join(", "));
});
