// What the page benchmarks share: a catalogue seeded straight into the
// database, the program's processes, and the median line each figure is
// reported as.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { databaseFile, velmCmd } from "../tests/e2e/support.mjs";

/**
 * `count` active products named `${name} 00001`…, coded `${code}00001`…, with
 * barcodes `${barcodePrefix}00000000001`…; `extraSql` runs in the same call.
 */
export function seedProducts(dataHome, { count, name, code, barcodePrefix, stock, extraSql = "" }) {
  velmCmd(dataHome, [["units_list", {}]]);
  execFileSync("sqlite3", [databaseFile(dataHome), `
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
    INSERT INTO products(name, code, barcode, sale_price, latest_cost, stock, unit_name, low_stock, status, emoji)
    SELECT '${name} ' || printf('%05d', i), '${code}' || printf('%05d', i), '${barcodePrefix}' || printf('%011d', i),
           1000 + i, 500, ${stock}, 'Chai', 0, 'active', '📦' FROM n;${extraSql}`]);
}

/** `root` and every process below it (the program and its WebKit processes). */
export function descendants(root) {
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

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export const report = (name, values, limit) =>
  console.log(`${name}: median ${median(values).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (target < ${limit} ms)`);
