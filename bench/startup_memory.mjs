// Memory of the running program (PSS of the program and its web processes):
// after 10 s idle, right after a product with four 5 MiB pictures is created
// and one picture read back, and each second for 20 s after. Each way the
// pictures can cross the bridge (bench/bridge_forms.mjs: "json", as the page
// sent them before, and "compact", as it does now) gets programs of its own,
// alternating, in one run.
//   node bench/startup_memory.mjs [rounds]
import fs from "node:fs";
import os from "node:os";
import { startProgram } from "../tests/e2e/harness.mjs";
import { BRIDGE_CALLS } from "./bridge_forms.mjs";

function descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone */ }
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

function pssByProcess(root) {
  return descendants(root).map((pid) => {
    try {
      const name = fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      const match = /^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      const rss = /^Rss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      return `${name} pss ${match ? Math.round(Number(match[1]) / 1024) : 0} rss ${rss ? Math.round(Number(rss[1]) / 1024) : 0}`;
    } catch { return ""; }
  }).filter(Boolean).join(", ");
}

// PSS shares the libraries' pages with every process that maps them, so on a
// shared machine it moves when other WebKit programs start or stop; RSS
// beside it does not.
function memoryMb(root, field = "Pss") {
  let kb = 0;
  for (const pid of descendants(root)) {
    try {
      const match = new RegExp(`^${field}:\\s+(\\d+)`, "m").exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (match) kb += Number(match[1]);
    } catch { /* gone */ }
  }
  return Math.round(kb / 1024);
}
const pssMb = (root) => memoryMb(root, "Pss");
const rssMb = (root) => memoryMb(root, "Rss");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const MiB = 1024 * 1024;

async function measure(form) {
  const app = await startProgram();
  try {
    const pidFile = fs.readdirSync(app.dataHome).find((f) => f.endsWith(".pid"));
    const pid = Number(fs.readFileSync(`${app.dataHome}/${pidFile}`, "utf8").trim());
    await sleep(10000);
    const idle = pssMb(pid);
    const idleRss = rssMb(pid);
    const idleByProcess = pssByProcess(pid);
    const created = await app.driver.executeAsyncScript(`${BRIDGE_CALLS}
      const [form, done] = arguments;
      const picture = (seed) => {
        const bytes = new Uint8Array(${5 * MiB}).fill(seed);
        bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
        return { originalName: "anh-" + seed + ".png", mimeType: "image/png", bytes: asSent(form, bytes) };
      };
      const input = {
        product: { name: "Hàng nhiều ảnh", barcode: "", salePrice: 10000, latestCost: 0, stock: 0, unit: "Chai",
                   lowStock: 0, status: "active", conversionUnits: [] },
        images: [picture(1), picture(2), picture(3), picture(4)], coverImageIndex: 0 };
      calls[form]("product_create", { input }).then((p) => done(p.images.map((i) => i.id)), (e) => done({ error: e ?? String(e) }));`,
      form);
    if (!Array.isArray(created)) throw new Error(`product_create failed: ${JSON.stringify(created)}`);
    const read = await app.driver.executeAsyncScript(`${BRIDGE_CALLS}
      const [form, imageId, done] = arguments;
      // Only the size comes back: the bytes stay in the page, as a picture's do.
      calls[form]("product_image_read", { imageId }).then((p) => done({ size: p.bytes.length, last: p.bytes[p.bytes.length - 1] }),
        (e) => done({ error: e ?? String(e) }));`,
      form, created[0]);
    if (read.size !== 5 * MiB || read.last !== 1) throw new Error(`product_image_read failed: ${JSON.stringify(read)}`);
    const busy = pssMb(pid);
    const curve = [];
    const rssCurve = [];
    for (let second = 1; second <= 20; second++) {
      await sleep(1000);
      curve.push(pssMb(pid));
      rssCurve.push(rssMb(pid));
    }
    return { idle, idleRss, idleByProcess, busy, curve, rssCurve, after: pssByProcess(pid) };
  } finally {
    await app.stop();
  }
}

const rounds = Number(process.argv[2] ?? 2);
const results = { json: [], compact: [] };
console.log(`load average at the start: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
for (let round = 0; round < rounds; round++) {
  for (const form of round % 2 === 0 ? ["json", "compact"] : ["compact", "json"]) {
    const r = await measure(form);
    results[form].push(r);
    const sign = (mb) => `${mb >= 0 ? "+" : ""}${mb}`;
    console.log(`${form}: idle ${r.idle} MB (${r.idleByProcess})`);
    console.log(`${form}: right after the pictures ${sign(r.busy - r.idle)} MB; each second after: ${r.curve.map((mb) => sign(mb - r.idle)).join(" ")}`);
    console.log(`${form}: RSS idle ${r.idleRss} MB; each second after: ${r.rssCurve.map((mb) => sign(mb - r.idleRss)).join(" ")}`);
    console.log(`${form}: 20 s after, by process: ${r.after}`);
  }
}
console.log(`load average at the end: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
for (const form of ["json", "compact"]) {
  const above = results[form].map((r) => `${r.curve[4] - r.idle} MB (RSS ${r.rssCurve[4] - r.idleRss} MB)`);
  console.log(`PSS 5 s after the pictures, above idle (${form}): ${above.join(", ")} (target <= 20 MB)`);
}
