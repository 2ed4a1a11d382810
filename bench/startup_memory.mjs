// Memory of the running program (PSS of the program and its web processes):
// after 10 s idle, right after a product with four 5 MiB pictures is created
// and one picture read back, and each second for 20 s after. Each way the
// pictures can cross from the page (bench/bridge_forms.mjs: "json" through
// the bridge, as the page sent them at first, "framed", as it does now) gets
// programs of its own, alternating, in one run. Programs named as label=path
// (a build before a change against one after it, say) take turns the same
// way; the forms run are those of VELM_BENCH_FORMS (default "framed").
//   node bench/startup_memory.mjs [rounds] [label=path/to/velm ...]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startProgram } from "../tests/e2e/harness.mjs";
import { BRIDGE_CALLS } from "./bridge_forms.mjs";
import { descendants } from "./page-bench-support.mjs";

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

// PSS in MB of each kind of process (program, web, network), to see which one holds memory.
function pssByKind(root) {
  const kinds = { program: 0, web: 0, network: 0 };
  for (const pid of descendants(root)) {
    try {
      const name = fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      const match = /^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      const kind = name.startsWith("WebKitWebProces") ? "web" : name.startsWith("WebKitNetwork") ? "network" : "program";
      if (match) kinds[kind] += Number(match[1]);
    } catch { /* gone */ }
  }
  return Object.fromEntries(Object.entries(kinds).map(([k, kb]) => [k, Math.round(kb / 1024)]));
}
const rssMb = (root) => memoryMb(root, "Rss");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const MiB = 1024 * 1024;

async function measure(form, program) {
  const app = await startProgram(program ? { env: { VELM_BIN: program } } : {});
  try {
    const pidFile = fs.readdirSync(app.dataHome).find((f) => f.endsWith(".pid"));
    const pid = Number(fs.readFileSync(`${app.dataHome}/${pidFile}`, "utf8").trim());
    await sleep(10000);
    const idle = pssMb(pid);
    const idleRss = rssMb(pid);
    const idleByProcess = pssByProcess(pid);
    const idleByKind = pssByKind(pid);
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
    const kindCurve = [];
    for (let second = 1; second <= 20; second++) {
      await sleep(1000);
      curve.push(pssMb(pid));
      rssCurve.push(rssMb(pid));
      kindCurve.push(pssByKind(pid));
    }
    return { idle, idleRss, idleByProcess, idleByKind, busy, curve, rssCurve, kindCurve, after: pssByProcess(pid) };
  } finally {
    await app.stop();
  }
}

const rounds = Number(process.argv[2] ?? 2);
const programs = process.argv.slice(3).map((arg) => {
  const at = arg.indexOf("=");
  return { label: arg.slice(0, at), path: path.resolve(arg.slice(at + 1)) };
});
if (programs.length === 0) programs.push({ label: "", path: undefined });
const forms = (process.env.VELM_BENCH_FORMS ?? "framed").split(",");
const variants = programs.flatMap((program) => forms.map((form) => ({ form, program, name: program.label ? `${program.label} ${form}` : form })));
const results = Object.fromEntries(variants.map((v) => [v.name, []]));
console.log(`load average at the start: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
for (let round = 0; round < rounds; round++) {
  for (const { form, program, name } of round % 2 === 0 ? variants : [...variants].reverse()) {
    const r = await measure(form, program.path);
    results[name].push(r);
    const sign = (mb) => `${mb >= 0 ? "+" : ""}${mb}`;
    console.log(`${name}: idle ${r.idle} MB (${r.idleByProcess})`);
    console.log(`${name}: right after the pictures ${sign(r.busy - r.idle)} MB; each second after: ${r.curve.map((mb) => sign(mb - r.idle)).join(" ")}`);
    console.log(`${name}: RSS idle ${r.idleRss} MB; each second after: ${r.rssCurve.map((mb) => sign(mb - r.idleRss)).join(" ")}`);
    for (const kind of ["program", "web", "network"])
      console.log(`${name}: ${kind} each second after: ${r.kindCurve.map((k) => sign(k[kind] - r.idleByKind[kind])).join(" ")}`);
    console.log(`${name}: 20 s after, by process: ${r.after}`);
  }
}
console.log(`load average at the end: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
for (const { name } of variants) {
  const above = results[name].map((r) => `${r.curve[4] - r.idle} MB (RSS ${r.rssCurve[4] - r.idleRss} MB)`);
  console.log(`PSS 5 s after the pictures, above idle (${name}): ${above.join(", ")} (target <= 20 MB)`);
}
