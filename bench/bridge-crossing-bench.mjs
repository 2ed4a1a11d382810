// The crossing of one large reply through the window's bridge, apart from
// the rest of the page: `sales_products_list` at 50,000 products (about 9 MB
// of Vietnamese text), timed in the page from its postMessage to the reply's
// string in hand, beside the core's own time for the same call through
// velm-cmd, the calls alternating. A tiny round trip is timed too, so a
// remedy for large replies can be seen not to slow small ones.
//
//   node bench/bridge-crossing-bench.mjs [runs]
//   VELM_COMPARE=/path/to/other/velm node bench/bridge-crossing-bench.mjs [runs]
//   VELM_PROGRAM=/path/to/velm ...   this window's program instead of the build's
//   VELM_PAUSE_MS=3000 ...   each large call after a quiet pause, as a first visit makes it
//
// With VELM_COMPARE, a second window runs that program on its own copy of the
// catalogue, and every call alternates between the two windows and velm-cmd.
// Not a test: figures depend on the machine; the load average is printed.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { buildDir, programPath, startProgram } from "../tests/e2e/harness.mjs";

const PRODUCTS = 50_000;
const RUNS = Number(process.argv[2] ?? 9);
const TINY_RUNS = 200;
// A pause before each large call: two quiet seconds give the program's freed heap back to the kernel.
const PAUSE_MS = Number(process.env.VELM_PAUSE_MS ?? 0);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const load = () => os.loadavg().map((v) => v.toFixed(2)).join(" ");
const fixed = (ms) => ms.toFixed(1).padStart(7);

function filledFolder() {
  const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "velm-crossing-bench-"));
  execFileSync(path.join(buildDir, "floors_bench"), ["fill", path.join(dataHome, "data"), String(PRODUCTS)], { stdio: "ignore" });
  return dataHome;
}

/** velm-cmd kept running on a data folder: one line in, one reply line out. */
function startCore(dataHome) {
  const child = spawn(path.join(buildDir, "velm-cmd"), [], {
    env: { ...process.env, XDG_DATA_HOME: path.join(dataHome, "data") },
    stdio: ["pipe", "pipe", "inherit"],
  });
  let chunks = [];
  let waiting = null;
  child.stdout.on("data", (chunk) => {
    chunks.push(chunk);
    if (chunk[chunk.length - 1] !== 0x0a || !waiting) return;
    const reply = Buffer.concat(chunks);
    chunks = [];
    const done = waiting;
    waiting = null;
    done(reply);
  });
  return {
    async call(line) {
      const answered = new Promise((resolve) => (waiting = resolve));
      const start = performance.now();
      child.stdin.write(line + "\n");
      const reply = await answered;
      return { ms: performance.now() - start, bytes: reply.length - 4 };  // without "ok " and the line's end
    },
    stop: () => child.stdin.end(),
  };
}

// From the page's postMessage to the reply in hand (and, apart, its parse),
// as ui/shell/invoke.ts makes the call.
const PAGE_CALL = `
  const [name, done] = arguments;
  const start = performance.now();
  window.webkit.messageHandlers.velm.postMessage({ name, args: "{}" }).then((reply) => {
    const crossed = performance.now();
    if (typeof reply !== "string") return done({ failed: String(reply) });
    const envelope = JSON.parse(reply);
    done({ crossed: crossed - start, parsed: performance.now() - crossed, length: reply.length, ok: envelope.ok });
  }, (e) => done({ failed: String(e) }));`;

// The page's clock has a millisecond's grain: the mean of many calls in a row.
const TINY_CALLS = `
  const [runs, done] = arguments;
  const velm = window.webkit.messageHandlers.velm;
  (async () => {
    const start = performance.now();
    for (let i = 0; i < runs; i++) {
      const reply = await velm.postMessage({ name: "shell.app.version", args: "{}" });
      if (typeof reply !== "string") return done({ failed: String(reply) });
    }
    done({ mean: (performance.now() - start) / runs });
  })();`;

const programs = [["this build", process.env.VELM_PROGRAM ? path.resolve(process.env.VELM_PROGRAM) : programPath]];
if (process.env.VELM_COMPARE) programs.push(["compared", path.resolve(process.env.VELM_COMPARE)]);
const folders = [];
const windows = [];
let core;
try {
  for (const [label, program] of programs) {
    const dataHome = filledFolder();
    folders.push(dataHome);
    windows.push({ label, program, app: await startProgram({ dataHome, env: { VELM_BIN: program } }), crossed: [], parsed: [], tiny: [] });
  }
  core = startCore(folders[0]);
  const page = async (w) => {
    const result = await w.app.driver.executeAsyncScript(PAGE_CALL, "sales_products_list");
    if (result.failed || !result.ok) throw new Error(`${w.label}: the catalogue did not cross: ${JSON.stringify(result)}`);
    return result;
  };
  // Warm each: the first calls fill SQLite's and the engines' caches.
  for (const w of windows) w.length = (await page(w)).length;
  const replyBytes = (await core.call("sales_products_list {}")).bytes;
  console.log(`load average before: ${load()}`);

  const coreMs = [];
  for (let i = 0; i < RUNS; i++) {
    // Each run starts with the other window: the one called first is slower.
    const order = i % 2 ? [...windows].reverse() : windows;
    for (const w of order) {
      if (PAUSE_MS) await new Promise((resolve) => setTimeout(resolve, PAUSE_MS));
      const inPage = await page(w);
      w.crossed.push(inPage.crossed);
      w.parsed.push(inPage.parsed);
    }
    coreMs.push((await core.call("sales_products_list {}")).ms);
  }
  // Apart from the large calls, whose memory the engines are still giving back.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  for (let i = 0; i < RUNS; i++) {
    for (const w of i % 2 ? [...windows].reverse() : windows) {
      const tiny = await w.app.driver.executeAsyncScript(TINY_CALLS, TINY_RUNS);
      if (tiny.failed) throw new Error(`${w.label}: the tiny call failed: ${tiny.failed}`);
      w.tiny.push(tiny.mean);
    }
  }
  const coreMedian = median(coreMs);
  console.log(`sales_products_list at ${PRODUCTS} products: reply ${replyBytes} bytes, ${windows[0].length} characters in the page`);
  console.log(`  core alone (velm-cmd over its pipe): median ${fixed(coreMedian)} ms`);
  for (const w of windows) {
    const crossed = median(w.crossed);
    console.log(`  ${w.label} (${w.program}):`);
    console.log(`    postMessage to reply in hand: median ${fixed(crossed)} ms (min ${Math.min(...w.crossed).toFixed(0)}, max ${Math.max(...w.crossed).toFixed(0)}); beyond the core ${fixed(crossed - coreMedian)} ms`);
    console.log(`    JSON.parse in the page:       median ${fixed(median(w.parsed))} ms`);
    console.log(`    tiny round trip (shell.app.version): mean of ${TINY_RUNS} in a row, median of ${RUNS}: ${median(w.tiny).toFixed(3)} ms`);
  }
  if (windows.length === 2) {
    const [a, b] = windows;
    console.log(`  ratio this build / compared: in hand ${(median(a.crossed) / median(b.crossed)).toFixed(2)}, beyond the core ${((median(a.crossed) - coreMedian) / (median(b.crossed) - coreMedian)).toFixed(2)}, tiny ${(median(a.tiny) / median(b.tiny)).toFixed(2)}`);
  }
  console.log(`runs: ${RUNS}, alternating; load average after: ${load()}`);
} finally {
  core?.stop();
  for (const w of windows) await w.app.stop();
  for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
}
