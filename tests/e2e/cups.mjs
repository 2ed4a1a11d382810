// A CUPS scheduler of a test's own: its own folders, configuration and
// socket under a temporary folder, reached through CUPS_SERVER, with
// cups-pdf queues. The program's print dialog lists its queues and prints to
// them; the test reads the job list back.
//
//   const cups = await startCups();          // null, with cupsSkip set, when cupsd cannot start
//   cups.addQueue("Thermal80", { description: "…", pageSize: "Custom.80x297mm", isDefault: true });
//   startBareProgram({ env: cups.env, … });
//   cups.jobs();                              // [{ id, queue, state }] of every job
//   await cups.stop();
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { groupEnded } from "./harness.mjs";

const CUPS_PDF_PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const CUPSD = ["/usr/sbin/cupsd", "/usr/bin/cupsd"].find((file) => fs.existsSync(file));

/** Why no scheduler could be had, once startCups has answered null. */
export let cupsSkip = null;

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startCups() {
  if (!CUPSD || !fs.existsSync(CUPS_PDF_PPD)) {
    cupsSkip = "cupsd or the cups-pdf driver is not installed (Debian's cups and printer-driver-cups-pdf)";
    return null;
  }
  // The cups-pdf backend may be run by root alone, so only a root scheduler prints with it.
  if (process.getuid?.() !== 0) {
    cupsSkip = "the cups-pdf backend runs only under a scheduler started as root";
    return null;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "velm-cups-"));
  for (const sub of ["root", "spool", "cache", "state", "tmp", "log"]) fs.mkdirSync(path.join(dir, sub));
  // The filters run as lp, not as the scheduler's user.
  fs.chmodSync(dir, 0o755);
  fs.chmodSync(path.join(dir, "tmp"), 0o1777);
  const socket = path.join(dir, "cups.sock");
  fs.writeFileSync(path.join(dir, "root", "cupsd.conf"), [
    `Listen ${socket}`, "LogLevel warn", "AccessLogLevel all", "Browsing Off", "DefaultAuthType None", "WebInterface No",
    "<Location />", "  Order allow,deny", "  Allow all", "</Location>",
    "<Location /admin>", "  Order allow,deny", "  Allow all", "</Location>",
    "<Policy default>", "  <Limit All>", "    Order deny,allow", "  </Limit>", "</Policy>", "",
  ].join("\n"));
  fs.writeFileSync(path.join(dir, "root", "cups-files.conf"), [
    `ServerRoot ${dir}/root`, `RequestRoot ${dir}/spool`, `CacheDir ${dir}/cache`, `StateDir ${dir}/state`,
    `TempDir ${dir}/tmp`, `ErrorLog ${dir}/log/error_log`, `AccessLog ${dir}/log/access_log`, `PageLog ${dir}/log/page_log`,
    "Sandboxing Relaxed", "",
  ].join("\n"));
  const daemon = spawn(CUPSD, ["-f", "-c", path.join(dir, "root", "cupsd.conf"), "-s", path.join(dir, "root", "cups-files.conf")], {
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  let output = "";
  daemon.stdout.on("data", (d) => (output += d));
  daemon.stderr.on("data", (d) => (output += d));
  const env = { ...process.env, CUPS_SERVER: socket };
  const started = Date.now();
  const stop = async () => {
    if (daemon.exitCode === null && daemon.signalCode === null) {
      try { process.kill(-daemon.pid, "SIGTERM"); } catch { /* gone */ }
    }
    await groupEnded(daemon.pid);
    removeOutputs(started, jobIds);
    fs.rmSync(dir, { recursive: true, force: true });
  };
  const jobIds = [];
  // The scheduler answers once its socket is up; a daemon that ended says why.
  for (;;) {
    if (daemon.exitCode !== null || daemon.signalCode !== null || Date.now() - started > 15000) {
      const log = fs.existsSync(path.join(dir, "log", "error_log")) ? fs.readFileSync(path.join(dir, "log", "error_log"), "utf8") : "";
      await stop();
      cupsSkip = `cupsd did not start: ${(output + log).trim().split("\n").slice(-3).join(" / ") || `exit ${daemon.exitCode}`}`;
      return null;
    }
    try {
      if (fs.existsSync(socket)) {
        execFileSync("lpstat", ["-r"], { env, stdio: "pipe" });
        break;
      }
    } catch { /* not answering yet */ }
    await wait(50);
  }

  const run = (program, args) => execFileSync(program, args, { env, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  return {
    env: { CUPS_SERVER: socket },
    /** A cups-pdf queue; `pageSize` its default paper. */
    addQueue(name, { description = "", pageSize = null, isDefault = false } = {}) {
      run("lpadmin", ["-p", name, "-E", "-v", "cups-pdf:/", "-P", CUPS_PDF_PPD, "-D", description,
        ...(pageSize ? ["-o", `PageSize=${pageSize}`] : [])]);
      if (isDefault) run("lpadmin", ["-d", name]);
    },
    /** Every job the scheduler has had, oldest first, each "completed" or "pending" (also held or stopped). */
    jobs() {
      const list = (which) => run("lpstat", ["-W", which, "-o"]).split("\n").filter(Boolean).map((line) => {
        const [, queue, id] = line.match(/^(\S+)-(\d+)\s/) ?? [];
        return { queue, id: Number(id), state: which === "completed" ? "completed" : "pending" };
      });
      const jobs = [...list("completed"), ...list("not-completed")].sort((a, b) => a.id - b.id);
      for (const job of jobs) if (!jobIds.includes(job.id)) jobIds.push(job.id);
      return jobs;
    },
    /** How many requests the scheduler has logged whose line matches `pattern` ("GET /printers/A4.ppd"). */
    requests(pattern) {
      const file = path.join(dir, "log", "access_log");
      if (!fs.existsSync(file)) return 0;
      return fs.readFileSync(file, "utf8").split("\n").filter((line) => line.includes(pattern)).length;
    },
    /** The named attribute of a job as ipptool prints it ("PageSize" → "A5"), or null. */
    jobAttribute(id, attribute) {
      const uri = `ipp://${encodeURIComponent(socket)}/jobs/${id}`;
      const out = run("ipptool", ["-tv", uri, "get-job-attributes.test"]);
      return out.match(new RegExp(`^\\s*${attribute} \\([^)]*\\) = (.*)$`, "m"))?.[1].trim() ?? null;
    },
    stop,
  };
}

// cups-pdf writes each job's PDF under the printing user's home (its
// configuration lives in /etc/cups, not ours): take back those of our jobs.
function removeOutputs(since, ids) {
  const out = path.join(os.homedir(), "PDF");
  if (!fs.existsSync(out)) return;
  for (const name of fs.readdirSync(out)) {
    const id = Number(name.match(/-job_(\d+)\.pdf$/)?.[1]);
    const file = path.join(out, name);
    if (ids.includes(id) && fs.statSync(file).mtimeMs >= since - 1000) fs.rmSync(file, { force: true });
  }
}
