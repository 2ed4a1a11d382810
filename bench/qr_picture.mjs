// settings_qr_update with a 5 MiB picture, timed in the real window from the
// call to the parsed settings, for each way the picture can cross the
// bridge (bench/bridge_forms.mjs: "json", as the page sent it before, and
// "compact", as it does now), the calls alternating in one program. The
// JSON form's plain array is made before the clock starts, as before.
//   node bench/qr_picture.mjs [runs]
import os from "node:os";
import { startProgram } from "../tests/e2e/harness.mjs";
import { BRIDGE_CALLS } from "./bridge_forms.mjs";

const RUNS = Number(process.argv[2] ?? 7);
const app = await startProgram();
try {
  await app.driver.manage().setTimeouts({ script: 600000 });
  console.log(`load average at the start: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
  const times = await app.driver.executeAsyncScript(`${BRIDGE_CALLS}
    const [runs, done] = arguments;
    (async () => {
      const times = { json: [], compact: [] };
      for (let i = 0; i < 2 * runs; i++) {
        const form = i % 2 === 0 ? "json" : "compact";
        const seed = (i % 250) + 1;
        const bytes = new Uint8Array(5 * 1024 * 1024).fill(seed);
        bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
        const input = { bankName: "Ngân hàng A", accountNumber: "0123456789", accountHolder: "NGUYEN VAN A",
          qrImageMimeType: "image/png", qrImageBytes: asSent(form, bytes), removeImage: false };
        const start = performance.now();
        const saved = await calls[form]("settings_qr_update", { input });
        times[form].push(performance.now() - start);
        if (saved.qrImageBytes.length !== bytes.length || saved.qrImageBytes[100] !== seed) throw "wrong picture";
      }
      return times;
    })().then(done, (e) => done({ error: String(e?.message ?? e) }));`, RUNS);
  if (times.error) throw new Error(`settings_qr_update failed: ${JSON.stringify(times)}`);
  console.log(`load average at the end: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
  for (const form of ["json", "compact"]) {
    const sorted = [...times[form]].sort((a, b) => a - b);
    console.log(`settings_qr_update, 5 MiB picture, call to parsed settings (${form}): median ${sorted[RUNS >> 1].toFixed(1)} ms, ` +
      `min ${sorted[0].toFixed(1)} ms, max ${sorted[RUNS - 1].toFixed(1)} ms (target < 100 ms)`);
  }
} finally {
  await app.stop();
}
