// Real X key events for the end-to-end tests. WebDriver's key actions enter
// the page without passing through X and GTK, so they never show what a real
// keyboard sends (Shift+Tab arrives as ISO_Left_Tab, for one). These helpers
// type through xdotool's XTEST keyboard into the program's window, under the
// private X server the harness started for it.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { buildDir } from "./harness.mjs";

/** The X display and the program's window of a started app. */
export function xWindowOf(app) {
  // The harness's launcher writes the program's pid beside the data folder's
  // exit file; the program's own environment names its display.
  const pidFile = fs.readdirSync(app.dataHome).find((name) => name.startsWith("exit-code-") && name.endsWith(".pid"));
  if (!pidFile) throw new Error(`no pid file in ${app.dataHome}`);
  const pid = fs.readFileSync(path.join(app.dataHome, pidFile), "utf8").trim();
  const environ = fs.readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
  const display = environ.find((entry) => entry.startsWith("DISPLAY="))?.slice("DISPLAY=".length);
  if (!display) throw new Error(`the program ${pid} has no DISPLAY`);
  const env = { ...process.env, DISPLAY: display };
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--pid", pid], { env, encoding: "utf8" }).trim().split("\n");
  if (!ids[0]) throw new Error(`no window of ${pid} on ${display}`);
  return { display, window: ids.at(-1), env };
}

// A scanner's keys come a few ms apart whatever the machine does; xdotool,
// descheduled on a loaded machine, can leave 50 ms between two of them, which
// the page rightly takes for a person. As root it runs ahead of the load.
const AHEAD = process.getuid?.() === 0 ? ["nice", "-n", "-15"] : [];

function xdotool(app, args, ahead = false) {
  const x = (app.__x ??= xWindowOf(app));
  const [command, ...prefix] = ahead && AHEAD.length ? [...AHEAD, "xdotool"] : ["xdotool"];
  // The window takes the input focus first: XTEST keys go to the focused window.
  execFileSync(command, [...prefix, "windowfocus", "--sync", x.window, ...args], { env: x.env, timeout: 20000 });
}

/** Presses key combinations in turn ("shift+Tab", "ctrl+shift+Tab", "F4"). */
export function xkey(app, ...keys) {
  xdotool(app, ["key", "--clearmodifiers", "--delay", "40", ...keys]);
}

/** Types a text, `delay` ms between characters (a barcode scanner: 10). */
export function xtype(app, text, delay = 60) {
  xdotool(app, ["type", "--delay", String(delay), text]);
}

/** Types a code at scanner speed followed by Enter, as a scanner does. */
export function xscan(app, code, delay = 10) {
  xtype(app, code, delay);
  xkey(app, "Return");
}

/**
 * A scanner's whole burst: the code and its ending ("Return" or "Tab"), sent
 * in one write (`velm-e2e-xburst`), so the X server stamps the keys together
 * as a scanner's. Sent key by key, a busy server stamped each key behind the
 * frame it drew for the program in between, and a burst on a loaded machine
 * came out 30 ms a key, a person's rhythm to the page (docs/decisions/0013).
 * `delay` > 0 types it through xdotool instead, `delay` ms between keys.
 */
export function xburst(app, code, ending = "Return", delay = 0) {
  if (delay > 0) {
    xdotool(app, ["type", "--delay", String(delay), `${code}${ending === "Tab" ? "\t" : "\r"}`], true);
    return;
  }
  const x = (app.__x ??= xWindowOf(app));
  execFileSync("xdotool", ["windowfocus", "--sync", x.window], { env: x.env, timeout: 20000 });
  execFileSync(path.join(buildDir, "velm-e2e-xburst"), [code, ending], { env: x.env, timeout: 20000 });
}

/** Any modal dialog of the page, as the shortcut system recognises one. */
export const MODAL_DIALOG = '[role="dialog"][aria-modal="true"], [role="alertdialog"][aria-modal="true"]';

/** Leaves no dialog open with Esc, so that a failed test does not take the next ones with it. */
export async function closeDialogs(app) {
  const open = () => app.driver.executeScript("return document.querySelectorAll(arguments[0]).length", MODAL_DIALOG);
  for (let i = 0; i < 3 && (await open()) > 0; i++) {
    const before = await open();
    xkey(app, "Escape");
    // One Esc at a time: a second one before the first has closed its dialog would reach the page under it.
    const deadline = Date.now() + 3000;
    while ((await open()) >= before && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  }
}
