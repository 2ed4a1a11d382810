// One window per data folder. The first two tests form one chained scenario
// on one data folder: a second start while the window runs brings that
// window to the front and ends; then the window is killed and the next start
// opens normally. The others are independent: a second start that cannot
// reach the running program tells the user in a message box; with something
// else than a lock file at velm.lock, no start opens a window.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { artifactsDir, groupEnded, programPath, startProgram, startXvfb } from "./harness.mjs";
import { dataDir, freshDataHome, must, removeFolder, velmCmd, waitFor } from "./support.mjs";
import { xWindowOf } from "./xkeys.mjs";

const ALREADY_OPEN = "VELM Compact đã được mở. Vui lòng dùng cửa sổ đang mở.";
const ALREADY_OPEN_EXIT = 3;

/** Starts build/velm by itself (no driver) in its own group; `ended` resolves with its exit code and standard error. */
function startBare(env) {
  const child = spawn(programPath, [], { env: { ...process.env, ...env }, stdio: ["ignore", "ignore", "pipe"], detached: true });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const ended = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal, stderr })));
  return { child, ended, stderr: () => stderr };
}

async function endedWithin(run, ms) {
  const timer = new Promise((resolve) => setTimeout(() => resolve(null), ms));
  const result = await Promise.race([run.ended, timer]);
  if (!result) {
    try { process.kill(-run.child.pid, "SIGKILL"); } catch { /* gone */ }
  }
  await groupEnded(run.child.pid);
  return result;
}

const xenv = (display) => ({ ...process.env, DISPLAY: display });

/** Visible top-level windows of that title, as decimal ids. */
function windowsNamed(display, title) {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { env: xenv(display), encoding: "utf8" })
      .trim().split("\n").filter(Boolean);
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
}

/** The root's children, top-most first, as numbers. */
function stackingOrder(display) {
  const out = execFileSync("xwininfo", ["-root", "-children"], { env: xenv(display), encoding: "utf8" });
  return [...out.matchAll(/^\s+(0x[0-9a-f]+) /gm)].map((m) => Number.parseInt(m[1], 16));
}

/** The launcher's record of the program's process id, beside the data folder. */
const pidFileOf = (app) => path.join(app.dataHome, fs.readdirSync(app.dataHome).find((name) => name.startsWith("exit-code-") && name.endsWith(".pid")));

function rootScreenshot(display, name) {
  fs.mkdirSync(artifactsDir, { recursive: true });
  const file = path.join(artifactsDir, `${name}.png`);
  execFileSync("import", ["-window", "root", file], { env: xenv(display) });
  return file;
}

describe("a second start on the same data folder", () => {
  let dataHome;
  let app;
  before(() => {
    ({ dataHome } = freshDataHome("velm-e2e-single-"));
  });
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  test("brings the open window to the front and ends with its own exit code", { timeout: 60000 }, async () => {
    app = await startProgram({ dataHome });
    const { display, window } = xWindowOf(app);
    const first = Number(window);
    // Another program's window over ours.
    const cover = spawn("xmessage", ["-name", "e2e-cover", "-geometry", "1920x1080+0+0", "over the program"], { env: xenv(display), stdio: "ignore" });
    try {
      await waitFor(() => windowsNamed(display, "e2e-cover").length === 1, 5000, "the covering window");
      const coverId = Number(windowsNamed(display, "e2e-cover")[0]);
      const above = (a, b) => { const order = stackingOrder(display); return order.indexOf(a) < order.indexOf(b); };
      assert.ok(above(coverId, first), "the program's window starts covered");

      const second = startBare({ DISPLAY: display, XDG_DATA_HOME: path.join(dataHome, "data"), XDG_CACHE_HOME: path.join(dataHome, "cache") });
      const ended = await endedWithin(second, 15000);
      assert.ok(ended, "the second start should end by itself");
      assert.equal(ended.code, ALREADY_OPEN_EXIT);
      assert.ok(ended.stderr.split("\n").includes(ALREADY_OPEN), ended.stderr);

      await waitFor(() => above(first, coverId), 5000, "the program's window above the covering one");
      assert.deepEqual(windowsNamed(display, "VELM Compact"), [window], "one program window, the first one");
      rootScreenshot(display, "single-window-raised");
    } finally {
      cover.kill();
    }
    // The window goes on serving, and the headless driver works beside it.
    assert.ok(Array.isArray(await must(app, "units_list")));
    assert.ok(Array.isArray(velmCmd(dataHome, [["units_list", {}]])[0]));
  });

  test("after the window was killed, the next start opens", { timeout: 60000 }, async () => {
    const killed = app;
    const pidFile = pidFileOf(killed);
    const pid = Number(fs.readFileSync(pidFile, "utf8").trim());
    process.kill(pid, "SIGKILL");
    await waitFor(() => { try { process.kill(pid, 0); return false; } catch { return true; } }, 5000, "the killed program gone");
    fs.rmSync(pidFile);  // the next start's is the one to find
    // Its web processes may outlive it by a moment; they hold no lock.
    app = await startProgram({ dataHome });
    await killed.stop();
    assert.ok(Array.isArray(await must(app, "units_list")));
    assert.equal(windowsNamed(xWindowOf(app).display, "VELM Compact").length, 1);
  });
});

test("a second start that cannot reach the running program says so in a message box", { timeout: 60000 }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-single-"));
  const xvfb = await startXvfb();
  // Another process holds the lock and listens on no wake pipe: a program
  // that is still starting looks like this.
  const data = dataDir(home);
  fs.mkdirSync(data, { recursive: true });
  const holder = spawn("flock", [path.join(data, "velm.lock"), "sleep", "60"], { stdio: "ignore", detached: true });
  try {
    await waitFor(() => fs.existsSync(path.join(data, "velm.lock")), 5000, "the lock file");
    const second = startBare({ DISPLAY: xvfb.display, XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache") });
    await waitFor(() => windowsNamed(xvfb.display, "VELM Compact").length === 1, 10000, "the message box");
    const [box] = windowsNamed(xvfb.display, "VELM Compact");
    const geometry = execFileSync("xdotool", ["getwindowgeometry", box], { env: xenv(xvfb.display), encoding: "utf8" });
    const [width] = geometry.match(/Geometry: (\d+)x(\d+)/).slice(1).map(Number);
    assert.ok(width < 1024, `a message box, not the program's window: ${geometry}`);
    rootScreenshot(xvfb.display, "single-window-message");
    assert.equal(second.child.exitCode, null, "it waits for the user");
    execFileSync("xdotool", ["windowfocus", "--sync", box, "key", "Return"], { env: xenv(xvfb.display) });
    const ended = await endedWithin(second, 10000);
    assert.ok(ended, "closing the box ends it");
    assert.equal(ended.code, ALREADY_OPEN_EXIT);
    assert.ok(ended.stderr.split("\n").includes(ALREADY_OPEN), ended.stderr);
    assert.ok(!fs.existsSync(path.join(data, "velm.sqlite3")), "nothing opened the database");
  } finally {
    try { process.kill(-holder.pid, "SIGKILL"); } catch { /* gone */ }
    await groupEnded(holder.pid);
    await xvfb.stop();
    removeFolder(home);
  }
});

// The lock cannot be had at all: something that is not the program's lock
// file stands in its place. Each start stops before any window or data,
// says why on standard error and in a message box, and ends with 101; none
// goes on without the lock (two windows would sell the same orders twice).
const LOCK_REFUSED_EXIT = 101;
const planted = [
  ["a symbolic link", (lock, home) => fs.symlinkSync(path.join(home, "elsewhere"), lock), "liên kết tượng trưng"],
  ["a folder", (lock) => fs.mkdirSync(lock), "là một thư mục"],
];
for (const [kind, plant, reason] of planted) {
  test(`with ${kind} as velm.lock two starts open no window and say why`, { timeout: 60000 }, async () => {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-single-"));
    const xvfb = await startXvfb();
    const data = dataDir(home);
    fs.mkdirSync(data, { recursive: true });
    const lock = path.join(data, "velm.lock");
    plant(lock, home);
    const env = { DISPLAY: xvfb.display, XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache") };
    const starts = [];
    try {
      // What a start that showed no box did, for a failure to say.
      const seen = (which) => () => {
        const start = starts[which];
        const windows = execFileSync("xwininfo", ["-root", "-tree"], { env: xenv(xvfb.display), encoding: "utf8" }).match(/^\s+0x\w+ .*$/gm) ?? [];
        return `the ${which === 0 ? "first" : "second"} start's window (exit ${start.child.exitCode} ${start.child.signalCode}, ` +
          `stderr ${JSON.stringify(start.stderr())}, windows ${JSON.stringify(windows.map((w) => w.trim()))})`;
      };
      starts.push(startBare(env));
      await waitFor(() => windowsNamed(xvfb.display, "VELM Compact").length === 1, 15000, seen(0));
      starts.push(startBare(env));
      await waitFor(() => windowsNamed(xvfb.display, "VELM Compact").length === 2, 15000, seen(1));
      const boxes = windowsNamed(xvfb.display, "VELM Compact");
      for (const box of boxes) {
        const geometry = execFileSync("xdotool", ["getwindowgeometry", box], { env: xenv(xvfb.display), encoding: "utf8" });
        const [width] = geometry.match(/Geometry: (\d+)x(\d+)/).slice(1).map(Number);
        assert.ok(width < 1024, `a message box, not the program's window: ${geometry}`);
      }
      rootScreenshot(xvfb.display, `single-window-lock-${kind.replace(/ /g, "-")}`);
      for (const start of starts) assert.equal(start.child.exitCode, null, "each waits for the user");
      for (const box of boxes) execFileSync("xdotool", ["windowfocus", "--sync", box, "key", "Return"], { env: xenv(xvfb.display) });
      for (const start of starts) {
        const ended = await endedWithin(start, 10000);
        assert.ok(ended, "closing its box ends it");
        assert.equal(ended.code, LOCK_REFUSED_EXIT, ended.stderr);
        assert.match(ended.stderr, /^Không thể mở VELM Compact: /m);
        assert.ok(ended.stderr.includes(reason) && ended.stderr.includes(lock), ended.stderr);
      }
      assert.ok(!fs.existsSync(path.join(data, "velm.sqlite3")), "nothing opened the database");
      assert.deepEqual(fs.readdirSync(data), ["velm.lock"], "nothing made beside the lock");
      assert.ok(!fs.existsSync(path.join(home, "elsewhere")), "a link's target is not made");
    } finally {
      for (const start of starts) {
        try { process.kill(-start.child.pid, "SIGKILL"); } catch { /* gone */ }
        await groupEnded(start.child.pid);
      }
      await xvfb.stop();
      removeFolder(home);
    }
  });
}
