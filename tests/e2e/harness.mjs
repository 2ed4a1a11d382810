// End-to-end harness: the real program (build/velm) in a private X server,
// driven through WebKitWebDriver with selenium-webdriver.
//
//   import { startProgram } from "./harness.mjs";
//   const app = await startProgram();          // Xvfb + driver + program, page loaded
//   const el = await app.driver.findElement(By.css("#root h1"));
//   await el.sendKeys("Xin chào", Key.ENTER);  // keys reach the page's keydown
//   await app.driver.actions().keyDown(Key.CONTROL).sendKeys("1").keyUp(Key.CONTROL).perform();
//   await app.screenshot("home");               // build/e2e-artifacts/home.png
//   const value = await app.invoke("settings_get", {});   // a call from the page
//   app.requestClose();                         // as the window's close button does
//   await app.stop();                           // always, in after()/finally
//
// Each startProgram() gets its own X server, driver and data folder
// (XDG_DATA_HOME/XDG_CACHE_HOME under a temporary folder), so tests never
// share a database or local storage. Pass { dataHome } to reuse a folder
// across two starts (e.g. to test that something persists).
// Notes: WebDriver key actions reach the page but bypass GTK; scripts run
// through executeScript bypass the page's security policy.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Capabilities, WebDriver, until, By } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const buildDir = process.env.VELM_BUILD ?? path.join(root, "build");
export const programPath = path.join(buildDir, "velm");
export const artifactsDir = path.join(buildDir, "e2e-artifacts");

const SESSION_TIMEOUT_MS = 20000;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function withTimeout(promise, ms, describe) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(describe())), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Its own X server; -displayfd picks a free display number.
// The X server stamps each key with its time as it takes it in: starved on a
// loaded machine, it would stretch a burst of keys sent at once into a
// person's rhythm. As root it runs ahead of the load, as a real X server's
// input does.
const XVFB = process.getuid?.() === 0 ? ["nice", "-n", "-15", "Xvfb"] : ["Xvfb"];

export async function startXvfb() {
  const xvfb = spawn(XVFB[0], [...XVFB.slice(1), "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
    detached: true,
  });
  let log = "";
  xvfb.stderr.on("data", (d) => (log += d));
  let text = "";
  const display = await withTimeout(
    new Promise((resolve, reject) => {
      xvfb.stdio[3].on("data", (d) => {
        text += d;
        if (text.includes("\n")) resolve(`:${text.trim()}`);
      });
      xvfb.on("exit", (code) => reject(new Error(`Xvfb exited with ${code}: ${log}`)));
    }),
    10000,
    () => `Xvfb did not start: ${log}`,
  );
  // The display number comes before the server takes clients: a program
  // started at once on a loaded machine could not open the display and
  // ended with 101. Ready once it has answered a client.
  const deadline = Date.now() + 10000;
  for (;;) {
    try {
      execFileSync("xdotool", ["getdisplaygeometry"], { env: { ...process.env, DISPLAY: display }, stdio: "pipe" });
      break;
    } catch (error) {
      if (error.status == null) throw error;  // not the server's "no" but ours
      if (Date.now() > deadline) {
        await killGroup(xvfb);
        throw new Error(`Xvfb ${display} never answered: ${log}`);
      }
      await new Promise((r) => setTimeout(r, 20));
    }
  }
  return { display, stop: () => killGroup(xvfb) };
}

// A live (not zombie) process in the group. Orphans whose parent never reaps
// them stay zombies here, and a zombie writes nothing.
function groupAlive(pgid) {
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${name}/stat`, "utf8"); } catch { continue; }
    const [state, , group] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (Number(group) === pgid && state !== "Z" && state !== "X") return true;
  }
  return false;
}

/**
 * Waits until no process of the group is left: WebKit's helper processes can
 * outlive the program by a moment and still write into its folders.
 * SIGKILLs whatever is left after killAfterMs.
 */
export async function groupEnded(pgid, killAfterMs = 3000) {
  const start = Date.now();
  let killed = false;
  while (groupAlive(pgid)) {
    if (!killed && Date.now() - start > killAfterMs) {
      try { process.kill(-pgid, "SIGKILL"); } catch { /* gone */ }
      killed = true;
    }
    if (Date.now() - start > killAfterMs + 10000) throw new Error(`process group ${pgid} outlived SIGKILL`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

async function killGroup(child) {
  if (child.exitCode === null && child.signalCode === null) {
    try { process.kill(-child.pid, "SIGTERM"); } catch { /* already gone */ }
  }
  await groupEnded(child.pid);
}

async function waitForDriver(port, driver, log) {
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}:\n${log()}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch { /* not listening yet */ }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`WebKitWebDriver did not listen on ${port}:\n${log()}`);
}

/**
 * Starts Xvfb, WebKitWebDriver and the program, and waits until the page has
 * rendered into #root. Options: dataHome (folder for XDG data/cache), env
 * (extra environment), binary (what the driver starts, default the real
 * program through run-program.sh), sessionTimeoutMs.
 */
// Every success toast the page shows, noted by the page itself as it appears:
// on a loaded machine a toast of two or three seconds can come and go between
// two polls of the driver. Each kind of toast holds its text in a span.
const TOAST_SELECTOR = '.notice--toast, .toast-banner, .app-global-toast[role="status"]';
const RECORD_TOASTS = `
  if (window.__velmToasts) return;
  const seen = (window.__velmToasts = []);
  let shown = [];
  const note = () => {
    const now = [...document.querySelectorAll(${JSON.stringify(TOAST_SELECTOR)})]
      .map((toast) => (toast.querySelector("span") ?? toast).textContent);
    for (const text of now) if (!shown.includes(text)) seen.push(text);
    shown = now;
  };
  new MutationObserver(note).observe(document.body, { childList: true, subtree: true, characterData: true });
  note();`;

/**
 * Waits until a toast matching `expected` (a text or a RegExp) has shown since
 * the last one waited for, and answers its text. Each toast is taken once, so
 * the same text twice means two toasts.
 */
export async function waitForToast(app, expected, timeout = 5000) {
  const pattern = typeof expected === "string" ? null : [expected.source, expected.flags];
  let seen = [];
  await app.driver.wait(async () => {
    seen = await app.driver.executeScript(`
      const [text, pattern] = arguments;
      const seen = window.__velmToasts ?? [];
      const matches = pattern ? ((t) => new RegExp(pattern[0], pattern[1]).test(t)) : ((t) => t === text);
      const at = seen.findIndex(matches);
      if (at < 0) return { seen: [...seen] };
      return { found: seen.splice(0, at + 1)[at] };`, typeof expected === "string" ? expected : null, pattern);
    return "found" in seen;
  }, timeout).catch(async () => {
    // What the page shows instead tells a lost click from a failed command.
    const page = await app.driver.executeScript(`
      const shown = (selector) => [...document.querySelectorAll(selector)].map((e) => e.textContent.trim().slice(0, 200));
      return { dialogs: shown('[role="dialog"]'), alerts: shown('[role="alert"], .page-form-error, .notice--error') };`).catch(() => null);
    throw new Error(`no toast showed ${expected}; seen: ${JSON.stringify(seen.seen)}; page: ${JSON.stringify(page)}`);
  });
  return seen.found;
}

/**
 * Sets the window to width×height and waits until the page has that view and
 * has laid it out: a click computed while the window is still growing back
 * lands where the button used to be (on a dialog's backdrop, say).
 */
export async function resizeView(app, width, height) {
  await app.driver.manage().window().setRect({ width, height });
  let inner = [];
  await app.driver.wait(async () => {
    inner = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      requestAnimationFrame(() => requestAnimationFrame(() => done([window.innerWidth, window.innerHeight])));`);
    return inner[0] === width && inner[1] === height;
  }, 5000).catch(() => {
    throw new Error(`the view stayed ${inner.join("×")} after asking for ${width}×${height}`);
  });
}

export async function startProgram(options = {}) {
  if (!fs.existsSync(programPath)) throw new Error(`${programPath} is missing: build first`);
  const dataHome = options.dataHome ?? fs.mkdtempSync(path.join(os.tmpdir(), "velm-e2e-"));
  const ownsDataHome = options.dataHome === undefined;
  const exitFile = path.join(dataHome, `exit-code-${process.pid}-${Date.now()}`);
  const pidFile = `${exitFile}.pid`;
  const xvfb = await startXvfb();
  const port = await freePort();
  let driverLog = "";
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
    env: {
      ...process.env,
      DISPLAY: xvfb.display,
      XDG_DATA_HOME: path.join(dataHome, "data"),
      XDG_CACHE_HOME: path.join(dataHome, "cache"),
      XDG_CONFIG_HOME: path.join(dataHome, "config"),
      WEBKIT_DISABLE_DMABUF_RENDERER: "1",
      VELM_BIN: programPath,
      VELM_EXIT_FILE: exitFile,
      VELM_PID_FILE: pidFile,
      ...options.env,
    },
  });
  driverProcess.stdout.on("data", (d) => (driverLog += d));
  driverProcess.stderr.on("data", (d) => (driverLog += d));
  const log = () => driverLog;

  const stopAll = async () => {
    await killGroup(driverProcess);
    await xvfb.stop();
    if (ownsDataHome) fs.rmSync(dataHome, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  };

  let driver;
  try {
    await waitForDriver(port, driverProcess, log);
    const binary = options.binary ?? path.join(here, "run-program.sh");
    // No browserName: the driver then matches the program whatever it calls itself.
    const executor = new Executor(new HttpClient(`http://127.0.0.1:${port}`));
    const session = WebDriver.createSession(executor, new Capabilities({
      // The explicit flag is what lets the program accept automation.
      "webkitgtk:browserOptions": { binary, args: ["--automation", ...(options.args ?? [])] },
    }));
    driver = await withTimeout(session.getSession().then(() => session), options.sessionTimeoutMs ?? SESSION_TIMEOUT_MS,
      () => `WebDriver session did not start within ${options.sessionTimeoutMs ?? SESSION_TIMEOUT_MS} ms. Driver log:\n${log()}`);
    // The session is ready before the page is: wait for the first render.
    await driver.wait(async () => driver.executeScript(
      "return document.readyState === 'complete' && !!document.getElementById('root')?.firstElementChild"), 15000);
    await driver.executeScript(RECORD_TOASTS);
  } catch (error) {
    if (driver) await driver.quit().catch(() => {});
    await stopAll();
    if (!String(error.message).includes("Driver log")) error.message += `\nDriver log:\n${log()}`;
    throw error;
  }

  return {
    driver,
    dataHome,
    driverLog: log,
    By,
    until,
    /** Calls a command or service operation from the page; resolves with the envelope. */
    async call(name, args = {}) {
      return driver.executeAsyncScript(
        `const [name, args, done] = arguments;
         window.webkit.messageHandlers.velm.postMessage({ name, args })
           .then((reply) => done(typeof reply === "string" ? JSON.parse(reply) : reply), (e) => done({ thrown: String(e) }));`,
        name, JSON.stringify(args));
    },
    /** Saves a PNG of the window and returns its path. */
    async screenshot(name) {
      fs.mkdirSync(artifactsDir, { recursive: true });
      const file = path.join(artifactsDir, `${name}.png`);
      // A screenshot waits for the page's next frame, and a page at rest
      // draws none: keep an invisible pixel changing while it is taken.
      await driver.executeScript(`
        const tick = document.createElement("div");
        tick.id = "velm-e2e-tick";
        tick.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;opacity:0.01";
        document.documentElement.appendChild(tick);
        let n = 0;
        const step = () => { if (!tick.isConnected) return; tick.style.opacity = n++ % 2 ? "0.01" : "0.02"; requestAnimationFrame(step); };
        requestAnimationFrame(step);`);
      try {
        fs.writeFileSync(file, await withTimeout(driver.takeScreenshot(), 10000, () => "screenshot timed out"), "base64");
      } finally {
        await driver.executeScript('document.getElementById("velm-e2e-tick")?.remove()').catch(() => {});
      }
      return file;
    },
    /** The program's exit code once it has ended (null if it does not end in time). */
    async exitCode(timeoutMs = 10000) {
      const deadline = Date.now() + timeoutMs;
      while (Date.now() < deadline) {
        if (fs.existsSync(exitFile)) return Number(fs.readFileSync(exitFile, "utf8").trim());
        await new Promise((r) => setTimeout(r, 50));
      }
      return null;
    },
    /** A close request as the window manager's close button makes it (delete-event). */
    requestClose() {
      process.kill(Number(fs.readFileSync(pidFile, "utf8").trim()), "SIGUSR2");
    },
    async stop() {
      await withTimeout(driver.quit(), 5000, () => "quit timed out").catch(() => {});
      await stopAll();
    },
  };
}
