// Memory of the web process with the largest picture the program accepts
// (8000 × 6500 pixels, at the pixel limit) as a product's cover, on the
// Products list, in its edit form, and as the transfer QR at the counter,
// against the same pages with no picture at all. Each way gets a program of
// its own, alternating, in one run; each figure is taken after the page has
// settled (the picture shown, then SETTLE_MS).
//   node bench/picture_memory.mjs [rounds]
import fs from "node:fs";
import os from "node:os";
import { startProgram } from "../tests/e2e/harness.mjs";
import { pngPicture } from "../tests/e2e/pictures.mjs";
import { chord, freshDataHome, Key, removeFolder, scan, velmCmd, waitFor } from "../tests/e2e/support.mjs";
import { descendants } from "./page-bench-support.mjs";

const WIDTH = 8000;
const HEIGHT = 6500; // 52,000,000 pixels
const SETTLE_MS = 5000;
const BARCODE = "8930000000017";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The web processes' memory, RSS and PSS in MB.
function webMemory(root) {
  const sum = { rss: 0, pss: 0 };
  for (const pid of descendants(root)) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      sum.rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      sum.pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch { /* gone */ }
  }
  return { rss: Math.round(sum.rss / 1024), pss: Math.round(sum.pss / 1024) };
}

function seed(picture) {
  const images = picture ? [{ originalName: "lon.png", mimeType: "image/png", bytes: [...picture] }] : [];
  const { dataHome, answers } = freshDataHome("velm-picture-memory-", [
    ["product_create", { input: {
      product: { name: "Hàng ảnh lớn", barcode: BARCODE, salePrice: 20000, latestCost: 0, stock: 10, unit: "Gói", lowStock: 0,
        status: "active", conversionUnits: [] },
      images, coverImageIndex: 0 } }],
    ["settings_qr_update", { input: { bankName: "Ngân hàng Thử", accountNumber: "0123456789", accountHolder: "CUA HANG THU",
      qrImageMimeType: picture ? "image/png" : "", qrImageBytes: picture ? [...picture] : [], removeImage: false } }],
  ]);
  return { dataHome, id: answers[0].id };
}

const shownPicture = (app, selector) => app.driver.executeScript(
  `const img = document.querySelector(arguments[0]); return !!img && img.complete && img.naturalWidth > 0;`, selector);

async function measure(picture) {
  const { dataHome, id } = seed(picture);
  const app = await startProgram({ dataHome });
  const figures = {};
  try {
    const pidFile = fs.readdirSync(app.dataHome).find((f) => f.endsWith(".pid"));
    const pid = Number(fs.readFileSync(`${app.dataHome}/${pidFile}`, "utf8").trim());
    const settled = async (step) => {
      await sleep(SETTLE_MS);
      figures[step] = webMemory(pid);
    };
    await waitFor(() => app.driver.executeScript("return document.querySelector('.sales-tab, .app-shell') !== null"), 15000, "the shell");
    await chord(app, [Key.CONTROL], "2");
    const card = `.product-card[data-product-id="${id}"]`;
    await waitFor(() => app.driver.executeScript(`return !!document.querySelector(arguments[0])`, card), 10000, "the card");
    if (picture) await waitFor(() => shownPicture(app, `${card} img`), 20000, "the cover on the list");
    await settled("list");
    const button = await app.driver.findElement(app.By.css(card)).findElement(app.By.xpath(".//button[normalize-space()='Sửa']"));
    await button.click();
    await waitFor(() => app.driver.executeScript("return document.querySelector('.product-form h2')?.textContent === 'Sửa hàng hóa'"), 10000, "the form");
    if (picture) await waitFor(() => shownPicture(app, ".product-form img"), 20000, "the cover in the form");
    await settled("form");
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await chord(app, [Key.CONTROL], "1");
    await waitFor(async () => (await app.driver.executeScript("return document.querySelectorAll('.sales-tab').length")) > 0, 10000, "the counter");
    await scan(app, BARCODE);
    await waitFor(() => app.driver.executeScript("return document.querySelectorAll('.sales-cart-line, [data-cart-line]').length > 0 || document.body.innerText.includes('Hàng ảnh lớn')"), 5000, "the line");
    await app.driver.findElement(app.By.xpath("//button[contains(@class, 'checkout-method')][contains(., 'Chuyển khoản')]")).click();
    if (picture) await waitFor(() => shownPicture(app, ".checkout-transfer img"), 20000, "the QR");
    else await waitFor(() => app.driver.executeScript("return !!document.querySelector('.checkout-transfer')"), 10000, "the transfer panel");
    await settled("QR");
    return figures;
  } finally {
    await app.stop();
    removeFolder(dataHome);
  }
}

const rounds = Number(process.argv[2] ?? 2);
const largest = pngPicture(WIDTH, HEIGHT);
console.log(`load average at the start: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
console.log(`the picture: ${WIDTH} × ${HEIGHT} pixels, ${largest.length} bytes`);
const runs = { none: [], largest: [] };
for (let round = 0; round < rounds; round++) {
  for (const way of round % 2 === 0 ? ["none", "largest"] : ["largest", "none"]) {
    const figures = await measure(way === "largest" ? largest : null);
    runs[way].push(figures);
    console.log(`${way}: ${Object.entries(figures).map(([step, m]) => `${step} RSS ${m.rss} MB, PSS ${m.pss} MB`).join("; ")}`);
  }
}
console.log(`load average at the end: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const step of ["list", "form", "QR"]) {
  const rss = median(runs.largest.map((f) => f[step].rss)) - median(runs.none.map((f) => f[step].rss));
  const pss = median(runs.largest.map((f) => f[step].pss)) - median(runs.none.map((f) => f[step].pss));
  const sign = (mb) => `${mb >= 0 ? "+" : ""}${mb}`;
  console.log(`web process, the largest accepted picture ${step === "QR" ? "as the QR" : `as cover, ${step}`}, above none: ${sign(rss)} MB RSS (PSS ${sign(pss)} MB) (target <= +50 MB)`);
}
