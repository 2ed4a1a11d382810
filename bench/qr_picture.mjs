// settings_qr_update with a 5 MiB picture, timed in the real window from the
// call to the parsed settings, as the page makes it (the argument and the
// reply's envelope as JSON texts).
//   node bench/qr_picture.mjs
import { startProgram } from "../tests/e2e/harness.mjs";

const RUNS = 5;
const app = await startProgram();
try {
  await app.driver.manage().setTimeouts({ script: 300000 });
  const times = await app.driver.executeAsyncScript(`
    const [runs, done] = arguments;
    const call = async (name, args) => {
      const reply = JSON.parse(await window.webkit.messageHandlers.velm.postMessage({ name, args: JSON.stringify(args) }));
      if (!reply.ok) throw reply.error;
      return reply.value;
    };
    (async () => {
      const times = [];
      for (let i = 0; i < runs; i++) {
        const bytes = new Uint8Array(5 * 1024 * 1024).fill(i + 1);
        bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
        // The page hands the picture over as a plain array, as the Settings form does.
        const input = { bankName: "Ngân hàng A", accountNumber: "0123456789", accountHolder: "NGUYEN VAN A",
          qrImageMimeType: "image/png", qrImageBytes: Array.from(bytes), removeImage: false };
        const start = performance.now();
        const saved = await call("settings_qr_update", { input });
        if (saved.qrImageBytes.length !== bytes.length || saved.qrImageBytes[100] !== i + 1) throw "wrong picture";
        times.push(performance.now() - start);
      }
      return times;
    })().then(done, (e) => done({ error: String(e?.message ?? e) }));`, RUNS);
  if (!Array.isArray(times)) throw new Error(`settings_qr_update failed: ${JSON.stringify(times)}`);
  const sorted = [...times].sort((a, b) => a - b);
  console.log(`settings_qr_update, 5 MiB picture, call to parsed settings: median ${sorted[RUNS >> 1].toFixed(1)} ms, ` +
    `max ${sorted[RUNS - 1].toFixed(1)} ms (target < 100 ms)`);
} finally {
  await app.stop();
}
