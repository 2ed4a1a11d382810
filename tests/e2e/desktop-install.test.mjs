// ./dev install for one user, as a desktop meets it: the launcher entry
// validates, the icons are there at each size, the entry's Exec starts the
// program, whose window the desktop ties to the entry (WM_CLASS) and shows
// with icons of every size (_NET_WM_ICON); ./dev uninstall leaves the home
// folder as it was.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { groupEnded, root, startXvfb } from "./harness.mjs";
import { removeFolder, waitFor } from "./support.mjs";

const ID = "com.orvan.velm";

/** Every path under `folder`, relative to it, sorted. */
function listing(folder) {
  return fs.readdirSync(folder, { recursive: true }).map(String).sort();
}

/** The keys of the entry's [Desktop Entry] group. */
function entryKeys(text) {
  const keys = {};
  let inGroup = false;
  for (const line of text.split("\n")) {
    if (line.startsWith("[")) inGroup = line === "[Desktop Entry]";
    else if (inGroup && !line.startsWith("#") && line.includes("=")) keys[line.slice(0, line.indexOf("="))] = line.slice(line.indexOf("=") + 1);
  }
  return keys;
}

/** The Exec value as arguments: quoted ones unescaped, field codes refused. */
function execArguments(exec) {
  const args = [];
  for (const m of exec.matchAll(/"((?:[^"\\]|\\.)*)"|(\S+)/g)) args.push(m[1] !== undefined ? m[1].replace(/\\(.)/g, "$1") : m[2]);
  assert.ok(!args.some((a) => /%[a-zA-Z]/.test(a)), `no field codes: ${exec}`);
  return args;
}

/** A PNG's width and height, from its IHDR. */
function pngSize(file) {
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.subarray(1, 4).toString("latin1"), "PNG", file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

function dev(verb, env) {
  const run = spawnSync(path.join(root, "dev"), [verb], { env, encoding: "utf8", timeout: 280000 });
  assert.equal(run.status, 0, `./dev ${verb}:\n${run.stdout}\n${run.stderr}`);
  return run.stdout;
}

test("./dev install gives a launcher and icons that the window matches, ./dev uninstall takes them away", { timeout: 300000 }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-home-"));
  const elsewhere = fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-run-"));
  const env = { ...process.env, HOME: home };
  delete env.XDG_DATA_HOME;  // the default: ~/.local/share
  let xvfb;
  let program;
  try {
    const before = listing(home);
    dev("install", env);

    const entry = path.join(home, ".local/share/applications", `${ID}.desktop`);
    const validate = spawnSync("desktop-file-validate", [entry], { encoding: "utf8" });
    assert.equal(validate.status, 0, validate.stdout + validate.stderr);
    assert.equal(validate.stdout + validate.stderr, "", "no warning either");
    const keys = entryKeys(fs.readFileSync(entry, "utf8"));
    assert.equal(keys.Name, "VELM Compact");
    assert.equal(keys.Icon, ID);
    assert.equal(keys.Type, "Application");
    assert.match(keys.Comment, /[àáảãạăâđèéêìíòóôơùúưỳý]/i, "a Vietnamese comment");
    assert.ok(keys.Categories.split(";").includes("Office"), keys.Categories);
    const program_path = path.join(home, ".local/bin/velm");
    assert.deepEqual(execArguments(keys.Exec), [program_path]);
    fs.accessSync(program_path, fs.constants.X_OK);

    const icons = path.join(home, ".local/share/icons/hicolor");
    for (const size of [32, 128, 256]) assert.deepEqual(pngSize(path.join(icons, `${size}x${size}/apps/${ID}.png`)), [size, size]);
    assert.match(fs.readFileSync(path.join(icons, `scalable/apps/${ID}.svg`), "utf8"), /^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);

    // Started as a launcher starts it, on data of its own elsewhere.
    xvfb = await startXvfb();
    const xenv = { ...env, DISPLAY: xvfb.display };
    const [command, ...args] = execArguments(keys.Exec);
    program = spawn(command, args, {
      env: { ...xenv, XDG_DATA_HOME: path.join(elsewhere, "data"), XDG_CACHE_HOME: path.join(elsewhere, "cache"), XDG_CONFIG_HOME: path.join(elsewhere, "config") },
      stdio: "ignore",
      detached: true,
    });
    const window = await waitFor(() => {
      const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^VELM Compact$"], { env: xenv, encoding: "utf8" });
      return found.stdout.trim().split("\n").filter(Boolean)[0];
    }, 20000, "the program's window");
    const wmClass = execFileSync("xprop", ["-id", window, "WM_CLASS"], { env: xenv, encoding: "utf8" });
    const [, instance, windowClass] = wmClass.match(/= "([^"]*)", "([^"]*)"/);
    assert.equal(windowClass, keys.StartupWMClass, wmClass);
    assert.equal(instance, keys.StartupWMClass, "the instance too (the Wayland application id is the same name)");
    // xprop reads 250,000 bytes of a property unless told more: the four icons are 332,832.
    const netIcon = execFileSync("xprop", ["-len", "4000000", "-id", window, "_NET_WM_ICON"], { env: xenv, encoding: "utf8", maxBuffer: 64 * 1024 * 1024 });
    const sizes = [...netIcon.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`);
    assert.deepEqual(sizes.sort(), ["128x128", "16x16", "256x256", "32x32"]);

    try { process.kill(-program.pid, "SIGTERM"); } catch { /* gone */ }
    await groupEnded(program.pid);
    program = null;

    dev("uninstall", env);
    assert.deepEqual(listing(home), before, "nothing left in the home folder");
  } finally {
    if (program) {
      try { process.kill(-program.pid, "SIGKILL"); } catch { /* gone */ }
      await groupEnded(program.pid);
    }
    await xvfb?.stop();
    removeFolder(home);
    removeFolder(elsewhere);
  }
});
