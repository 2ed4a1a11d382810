// Memory of the running program (PSS of the program and its web processes):
// after 10 s idle, right after a product with four 5 MiB pictures is created
// and one picture read back, and a few seconds later.
//   node bench/startup_memory.mjs
import fs from "node:fs";
import { startProgram } from "../tests/e2e/harness.mjs";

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

function pssMb(root) {
  let kb = 0;
  for (const pid of descendants(root)) {
    try {
      const match = /^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (match) kb += Number(match[1]);
    } catch { /* gone */ }
  }
  return Math.round(kb / 1024);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const app = await startProgram();
try {
  const pidFile = fs.readdirSync(app.dataHome).find((f) => f.endsWith(".pid"));
  const pid = Number(fs.readFileSync(`${app.dataHome}/${pidFile}`, "utf8").trim());
  await sleep(10000);
  const idle = pssMb(pid);
  console.log(`idle by process: ${pssByProcess(pid)}`);
  // Each call goes as the page's own calls go: the argument and the reply's
  // envelope cross as JSON texts.
  const CALL = `
    const call = async (name, args) => {
      const reply = JSON.parse(await window.webkit.messageHandlers.velm.postMessage({ name, args: JSON.stringify(args) }));
      if (!reply.ok) throw reply.error;
      return reply.value;
    };`;
  const created = await app.driver.executeAsyncScript(`${CALL}
    const done = arguments[arguments.length - 1];
    const picture = (seed) => {
      const bytes = new Array(5 * 1024 * 1024).fill(seed);
      bytes.splice(0, 8, 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a);
      return { originalName: "anh-" + seed + ".png", mimeType: "image/png", bytes };
    };
    const input = {
      product: { name: "Hàng nhiều ảnh", barcode: "", salePrice: 10000, latestCost: 0, stock: 0, unit: "Chai",
                 lowStock: 0, status: "active", conversionUnits: [] },
      images: [picture(1), picture(2), picture(3), picture(4)], coverImageIndex: 0 };
    call("product_create", { input }).then((p) => done(p.images.map((i) => i.id)), (e) => done({ error: e ?? String(e) }));`);
  if (!Array.isArray(created)) throw new Error(`product_create failed: ${JSON.stringify(created)}`);
  const read = await app.driver.executeAsyncScript(`${CALL}
    const [imageId, done] = arguments;
    // Only the size comes back: the bytes stay in the page, as a picture's do.
    call("product_image_read", { imageId }).then((p) => done({ size: p.bytes.length }), (e) => done({ error: e ?? String(e) }));`,
    created[0]);
  if (read.size !== 5 * 1024 * 1024) throw new Error(`product_image_read failed: ${JSON.stringify(read)}`);
  const busy = pssMb(pid);
  const curve = [];
  for (let second = 1; second <= 20; second++) {
    await sleep(1000);
    curve.push(pssMb(pid));
  }
  const after = curve[4];
  console.log(`each second after: ${curve.join(" ")}`);
  console.log(`by process: ${pssByProcess(pid)}`);
  console.log(`PSS: idle ${idle} MB, right after the pictures ${busy} MB, 5 s later ${after} MB (${after - idle >= 0 ? "+" : ""}${after - idle} MB)`);
} finally {
  await app.stop();
}
