// The rhythm a page sees from a scanner and from a person, through real X
// keys (xdotool under the program's X server): for each typing delay, the
// gaps between consecutive keys by their event time (KeyboardEvent.timeStamp)
// and by the time the page began to handle them (performance.now()), with the
// machine idle, with every core busy, and with the page's own thread busy
// (a 30 ms task every 40 ms, as a counter that draws while it is scanned).
// xdotool splits its delay between a key's press and its release, so
// `--delay D` puts the presses about D/2 apart: 0–30 is a scanner at 0–15 ms
// a character, 80–300 a person at 40–150 ms a key. A scanner's burst ends with
// "\r" (Return) in the same call; with every core busy it is typed once as
// is and once ahead of the load (nice -15, as the end-to-end tests type it).
// Prints one line per case: median, 95th percentile and largest gap.
//   node bench/scan_rhythm.mjs          (after a build; VELM_BUILD to choose one)
import { spawn } from "node:child_process";
import os from "node:os";
import { startProgram } from "../tests/e2e/harness.mjs";
import { execFileSync } from "node:child_process";
import { xWindowOf } from "../tests/e2e/xkeys.mjs";

const DELAYS = [0, 8, 16, 24, 30, 80, 120, 200, 300];
const SCANNER = (delay) => delay <= 30;
const CODE = "8930004400007";
const ROUNDS = Number(process.env.VELM_RHYTHM_ROUNDS ?? 4);

const PROBE = `
  window.__keys = [];
  window.addEventListener("keydown", (event) => window.__keys.push({ key: event.key, sent: event.timeStamp, seen: performance.now() }), true);
  const plain = document.createElement("input");
  plain.id = "rhythm-input";
  Object.assign(plain.style, { position: "fixed", left: "10px", top: "10px", zIndex: "9999" });
  document.body.appendChild(plain);
  plain.focus();`;
const BUSY_PAGE = `window.__busy = setInterval(() => { const end = performance.now() + 30; while (performance.now() < end); }, 40);`;
const IDLE_PAGE = `clearInterval(window.__busy);`;

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const summary = (gaps) => {
  const sorted = [...gaps].sort((a, b) => a - b);
  return `median ${quantile(sorted, 0.5).toFixed(1)} p95 ${quantile(sorted, 0.95).toFixed(1)} max ${sorted.at(-1).toFixed(1)}`;
};

function burnCores() {
  return Array.from({ length: os.cpus().length }, () => spawn(process.execPath, ["-e", "for(;;){}"], { stdio: "ignore" }));
}

const app = await startProgram();
try {
  await app.driver.executeScript(PROBE);
  const x = xWindowOf(app);
  const type = (text, delay, ahead) =>
    execFileSync(ahead ? "nice" : "xdotool", [...(ahead ? ["-n", "-15", "xdotool"] : []), "windowfocus", "--sync", x.window, "type", "--delay", String(delay), text], { env: x.env });
  for (const [load, ahead] of [["idle", false], ["cores busy", false], ["cores busy, xdotool ahead", true], ["page busy", false]]) {
    const burners = load.startsWith("cores busy") ? burnCores() : [];
    if (load === "page busy") await app.driver.executeScript(BUSY_PAGE);
    for (const delay of DELAYS) {
      if (ahead && !SCANNER(delay)) continue;
      const sent = [];
      const seen = [];
      const ends = [];
      for (let round = 0; round < ROUNDS; round++) {
        await app.driver.executeScript("window.__keys = []; const f = document.getElementById('rhythm-input'); f.value = ''; f.focus();");
        type(SCANNER(delay) ? `${CODE}\r` : CODE, delay, ahead);
        await new Promise((r) => setTimeout(r, 300));
        const keys = await app.driver.executeScript("return window.__keys");
        const chars = keys.filter((k) => k.key.length === 1);
        for (let i = 1; i < chars.length; i++) {
          sent.push(chars[i].sent - chars[i - 1].sent);
          seen.push(chars[i].seen - chars[i - 1].seen);
        }
        const enter = keys.find((k) => k.key === "Enter");
        if (enter && chars.length) ends.push(enter.sent - chars.at(-1).sent);
      }
      const ending = ends.length ? `; Enter after the last: max ${Math.max(...ends).toFixed(1)}` : "";
      const fewest = `min ${Math.min(...sent).toFixed(1)}`;
      console.log(`${load.padEnd(26)} --delay ${String(delay).padStart(3)}: event time ${fewest} ${summary(sent)}; handled ${summary(seen)}${ending}`);
    }
    for (const burner of burners) burner.kill();
    if (load === "page busy") await app.driver.executeScript(IDLE_PAGE);
  }
  console.log(`load average ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
} finally {
  await app.stop();
}
