// The program's own options: --version and --help answer on standard output
// and end with 0, an unknown option ends with a usage line on standard error
// and 2. None of them opens a window, takes the data folder's lock or makes
// the data folder, with a display or without one.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { groupEnded, programPath, startXvfb } from "./harness.mjs";
import { dataDir, removeFolder, waitFor } from "./support.mjs";

const USAGE = "Cách dùng: velm [--help] [--version]";

/** Runs build/velm with the arguments; a start that opened its window is stopped after `ms` and answers null. */
function runProgram(args, env, ms = 15000) {
  return new Promise((resolve, reject) => {
    const child = spawn(programPath, args, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"], detached: true });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => (stdout += d));
    child.stderr.on("data", (d) => (stderr += d));
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      try { process.kill(-child.pid, "SIGKILL"); } catch { /* gone */ }
    }, ms);
    child.on("close", (code) => {
      clearTimeout(timer);
      groupEnded(child.pid).then(() => resolve(timedOut ? null : { code, stdout, stderr }), reject);
    });
  });
}

const cases = [
  {
    args: ["--version"],
    check: ({ code, stdout, stderr }) => {
      assert.equal(code, 0, stderr);
      assert.equal(stdout, "VELM Compact 0.1.5\n");
      assert.equal(stderr, "");
    },
  },
  {
    args: ["--help"],
    check: ({ code, stdout, stderr }) => {
      assert.equal(code, 0, stderr);
      assert.match(stdout, /^Cách dùng: velm \[TÙY CHỌN…\]\n/);
      assert.match(stdout, /^ {2}-h, --help +in hướng dẫn này rồi thoát$/m);
      assert.match(stdout, /^ {2}--version +in tên và phiên bản rồi thoát$/m);
      assert.equal(stderr, "");
    },
  },
  {
    args: ["--bogus"],
    check: ({ code, stdout, stderr }) => {
      assert.equal(code, 2, stderr);
      assert.equal(stdout, "");
      const lines = stderr.trimEnd().split("\n");
      assert.ok(lines[0].includes("--bogus"), stderr);
      assert.equal(lines.at(-1), USAGE);
    },
  },
  {
    args: ["stray-argument"],
    check: ({ code, stdout, stderr }) => {
      assert.equal(code, 2, stderr);
      assert.equal(stdout, "");
      assert.ok(stderr.includes("stray-argument") && stderr.trimEnd().endsWith(USAGE), stderr);
    },
  },
];

for (const display of ["no display", "a display"]) {
  test(`the options answer and end at once, with ${display}, and leave no data folder`, { timeout: 90000 }, async () => {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-options-"));
    const xvfb = display === "a display" ? await startXvfb() : null;
    const env = {
      DISPLAY: xvfb?.display ?? "",
      WAYLAND_DISPLAY: "",
      XDG_DATA_HOME: path.join(home, "data"),
      XDG_CACHE_HOME: path.join(home, "cache"),
      XDG_CONFIG_HOME: path.join(home, "config"),
    };
    try {
      for (const { args, check } of cases) {
        const ended = await runProgram(args, env);
        assert.ok(ended, `velm ${args.join(" ")} did not end by itself: it started the program`);
        check(ended);
        assert.deepEqual(fs.readdirSync(home), [], `velm ${args.join(" ")} made nothing in the home folder`);
      }
    } finally {
      await xvfb?.stop();
      removeFolder(home);
    }
  });
}

test("--version answers while another start holds the data folder's lock", { timeout: 30000 }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-options-"));
  const data = dataDir(home);
  fs.mkdirSync(data, { recursive: true });
  const holder = spawn("flock", [path.join(data, "velm.lock"), "sleep", "60"], { stdio: "ignore", detached: true });
  try {
    await waitFor(() => fs.existsSync(path.join(data, "velm.lock")), 5000, "the lock file");
    const ended = await runProgram(["--version"], { DISPLAY: "", WAYLAND_DISPLAY: "", XDG_DATA_HOME: path.join(home, "data") });
    assert.ok(ended, "it ended by itself");
    assert.equal(ended.code, 0, ended.stderr);
    assert.equal(ended.stdout, "VELM Compact 0.1.5\n");
    assert.deepEqual(fs.readdirSync(data), ["velm.lock"], "no wake request, nothing else made");
  } finally {
    try { process.kill(-holder.pid, "SIGKILL"); } catch { /* gone */ }
    await groupEnded(holder.pid);
    removeFolder(home);
  }
});
