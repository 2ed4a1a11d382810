// One real update cycle: the test program (this version) finds the next
// version at a loopback HTTPS server, downloads and verifies it, prepares
// the install (backup and journal), marks it, installs it over its own file
// and restarts into it; the next version finishes the update at start-up.
// Keys, CA and the release are made here, the release by tools/make-release.sh.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { buildDir, root, startProgram } from "./harness.mjs";

const oldProgram = path.join(buildDir, "velm-e2e-update");
const newProgram = path.join(buildDir, "velm-e2e-update-next");

let work;
let server;
let app;

function startServer(site, keys) {
  return new Promise((resolve, reject) => {
    const child = spawn("stdbuf", ["-oL", "openssl", "s_server", "-accept", "127.0.0.1:0", "-WWW",
      "-cert", path.join(keys, "server.pem"), "-key", path.join(keys, "server.key")], { cwd: site, stdio: ["ignore", "pipe", "ignore"] });
    let text = "";
    child.stdout.on("data", (d) => {
      text += d;
      const found = /ACCEPT 127\.0\.0\.1:(\d+)/.exec(text);
      if (found) resolve({ child, port: Number(found[1]) });
    });
    child.on("exit", (code) => reject(new Error(`openssl s_server exited with ${code}: ${text}`)));
  });
}

async function waitFor(check, ms, describe) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    const value = check();
    if (value) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(describe());
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-update-"));
  const keys = path.join(work, "keys");
  const site = path.join(work, "site");
  fs.mkdirSync(site);
  fs.mkdirSync(path.join(work, "home"));
  execFileSync(path.join(root, "tests/update/make-test-keys.sh"), [keys]);
  server = await startServer(site, keys);
  const next = JSON.parse(fs.readFileSync(path.join(buildDir, "velm-e2e-update-next.version.json"), "utf8")).version;
  execFileSync(path.join(root, "tools/make-release.sh"), ["-e", newProgram, "-v", next, "-k", path.join(keys, "minisign.key"),
    "-u", `https://127.0.0.1:${server.port}/r`, "-o", path.join(site, "r"), "-n", "Bản thử nghiệm"], { stdio: "ignore" });

  // The old program in an install folder of its own: the update replaces it.
  fs.mkdirSync(path.join(work, "install"));
  fs.copyFileSync(oldProgram, path.join(work, "install", "velm"));
  fs.chmodSync(path.join(work, "install", "velm"), 0o755);
  app = await startProgram({
    dataHome: path.join(work, "home"),
    env: {
      VELM_BIN: path.join(work, "install", "velm"),
      VELM_TEST_UPDATE_ENDPOINT: `https://127.0.0.1:${server.port}/r/releases/latest.json`,
      VELM_TEST_UPDATE_PUBKEY: fs.readFileSync(path.join(keys, "minisign.pub")).toString("base64"),
      VELM_TEST_UPDATE_CA: path.join(keys, "ca.pem"),
    },
  });
});

after(async () => {
  await app?.stop();
  server?.child.kill();
  if (work) fs.rmSync(work, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
});

test("the older build installs the newer one and restarts into it", { timeout: 90000 }, async () => {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 60000 });
  const call = async (name, args) => {
    const envelope = await app.call(name, args);
    assert.equal(envelope?.ok, true, `${name}: ${JSON.stringify(envelope)}`);
    return envelope.value;
  };
  const runtime = await call("update_runtime_info", {});
  const found = await call("shell.updater.check", { timeout: 12000 });
  assert.ok(found, "the check finds the newer version");
  assert.equal(found.currentVersion, runtime.appVersion);
  assert.notEqual(found.version, runtime.appVersion);

  await call("update_preflight_download", {});
  const bytes = await call("shell.updater.download", { rid: found.rid, timeout: 120000 });
  await call("update_prepare_install", { targetVersion: found.version });
  await call("update_mark_installing", { targetVersion: found.version });
  await call("shell.updater.install", { rid: found.rid, bytesRid: bytes.rid });
  assert.deepEqual(fs.readFileSync(path.join(app.dataHome, "..", "install", "velm")), fs.readFileSync(newProgram));
  // The answer races the window's end, which also ends the WebDriver session.
  await app.call("shell.process.restart", {}).catch(() => undefined);

  // The same process, now running the installed file, finishes the update.
  const journalPath = path.join(app.dataHome, "data", "com.orvan.velm", "updates", "update-journal.json");
  const journal = await waitFor(() => {
    const text = fs.existsSync(journalPath) ? fs.readFileSync(journalPath, "utf8") : "";
    const parsed = text ? JSON.parse(text) : null;
    return parsed?.phase === "successful" ? parsed : null;
  }, 30000, () => `the journal never became successful: ${fs.existsSync(journalPath) ? fs.readFileSync(journalPath, "utf8") : "none"}`);
  assert.equal(journal.sourceVersion, runtime.appVersion);
  assert.equal(journal.targetVersion, found.version);
  assert.equal(journal.errorMessage, "");
  const rows = execFileSync("sqlite3", [path.join(app.dataHome, "data", "com.orvan.velm", "velm.sqlite3"),
    "SELECT source_version, target_version, status, error_message FROM software_update_history"], { encoding: "utf8" });
  assert.equal(rows, `${runtime.appVersion}|${found.version}|successful|\n`);
  // The downloaded package went once the new version had started.
  const updates = fs.readdirSync(path.dirname(journalPath));
  assert.deepEqual(updates.filter((name) => name.endsWith(".part")), [], updates.join(", "));
});
