// settings_qr_update with a 5 MiB picture, timed in the real window from the
// call to the parsed settings, for each way the picture can cross from the
// page (bench/bridge_forms.mjs: "json" through the bridge, as the page sent
// it at first, "framed", as it does now; VELM_BENCH_FORMS, default "framed"),
// the calls alternating in one program. The JSON
// form's plain array is made before the clock starts, as before.
// Programs named as label=path (a build before a change against one after
// it) run at once, their calls taking turns. Beside each call's time, the CPU time the program and its web process
// spent on it: on a shared machine the wall clock mostly measures the
// neighbours, while the CPU time (page faults included) is near what a quiet
// machine would take end to end, the steps running one after the other.
//   node bench/qr_picture.mjs [runs] [label=path/to/velm ...]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startProgram } from "../tests/e2e/harness.mjs";
import { BRIDGE_CALLS } from "./bridge_forms.mjs";
import { descendants, median } from "./page-bench-support.mjs";

const RUNS = Number(process.argv[2] ?? 7);
const programs = process.argv.slice(3).map((arg) => {
  const at = arg.indexOf("=");
  return { label: arg.slice(0, at), path: path.resolve(arg.slice(at + 1)) };
});
if (programs.length === 0) programs.push({ label: "", path: undefined });
const forms = (process.env.VELM_BENCH_FORMS ?? "framed").split(",");
const TICK_MS = 1000 / 100;

// User and system CPU time in ms of the program and of its web process.
function cpuMs(root) {
  const kinds = { program: 0, web: 0 };
  for (const pid of descendants(root)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const ms = (Number(fields[11]) + Number(fields[12])) * TICK_MS;
      if (name.startsWith("WebKitWebProces")) kinds.web += ms;
      else if (!name.startsWith("WebKitNetwork")) kinds.program += ms;
    } catch { /* gone */ }
  }
  return kinds;
}


// One call of `form` in `app`, with the CPU time its processes spent on it.
async function call(app, pid, form, seed) {
  const before = cpuMs(pid);
  const took = await app.driver.executeAsyncScript(`${BRIDGE_CALLS}
    const [form, seed, done] = arguments;
    (async () => {
      const bytes = new Uint8Array(5 * 1024 * 1024).fill(seed);
      bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      const input = { bankName: "Ngân hàng A", accountNumber: "0123456789", accountHolder: "NGUYEN VAN A",
        qrImageMimeType: "image/png", qrImageBytes: asSent(form, bytes), removeImage: false };
      const start = performance.now();
      const saved = await calls[form]("settings_qr_update", { input });
      const took = performance.now() - start;
      if (saved.qrImageBytes.length !== bytes.length || saved.qrImageBytes[100] !== seed) throw "wrong picture";
      return took;
    })().then(done, (e) => done({ error: String(e?.message ?? e) }));`, form, seed);
  if (typeof took !== "number") throw new Error(`settings_qr_update failed: ${JSON.stringify(took)}`);
  const after = cpuMs(pid);
  return { took, program: after.program - before.program, web: after.web - before.web };
}

// Every program runs at once, so each form of each program takes its turn
// call by call under the same load.
const running = [];
try {
  for (const program of programs) {
    const app = await startProgram(program.path ? { env: { VELM_BIN: program.path } } : {});
    running.push({ program, app });
    await app.driver.manage().setTimeouts({ script: 600000 });
    const pidFile = fs.readdirSync(app.dataHome).find((f) => f.endsWith(".pid"));
    running.at(-1).pid = Number(fs.readFileSync(`${app.dataHome}/${pidFile}`, "utf8").trim());
    running.at(-1).results = Object.fromEntries(forms.map((form) => [form, { wall: [], program: 0, web: 0 }]));
  }
  console.log(`load average at the start: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
  for (let i = 0; i < RUNS; i++) {
    const turns = running.flatMap((run) => forms.map((form) => ({ run, form })));
    for (const { run, form } of i % 2 === 0 ? turns : turns.reverse()) {
      const r = await call(run.app, run.pid, form, (i % 250) + 1);
      const into = run.results[form];
      into.wall.push(r.took);
      into.program += r.program;
      into.web += r.web;
    }
  }
  console.log(`load average at the end: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
  for (const { program, results } of running) {
    for (const form of forms) {
      const r = results[form];
      const sorted = [...r.wall].sort((a, b) => a - b);
      const name = program.label ? `${program.label} ${form}` : form;
      console.log(`settings_qr_update, 5 MiB picture, call to parsed settings (${name}): median ${median(r.wall).toFixed(1)} ms, ` +
        `min ${sorted[0].toFixed(1)} ms, max ${sorted[RUNS - 1].toFixed(1)} ms (target < 100 ms); ` +
        `CPU per call: program ${(r.program / RUNS).toFixed(0)} ms, web process ${(r.web / RUNS).toFixed(0)} ms, ` +
        `together ${((r.program + r.web) / RUNS).toFixed(0)} ms`);
    }
  }
} finally {
  for (const { app } of running) await app.stop();
}
