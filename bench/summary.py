#!/usr/bin/env python3
"""One table of the speed and memory figures that have targets, read from
the logs ./dev bench keeps (one <bench>.log per bench/*.sh, and runs.tsv:
name, exit status, seconds, load average at its start and at its end).

  python3 bench/summary.py <logs folder>

Every figure is read from its bench's own lines; one that is missing says
so (its bench failed, was left out, or printed something else)."""
import re
import statistics
import sys
from pathlib import Path

logs = Path(sys.argv[1])
rows = []  # measure, program, floor, ratio, target, met


def log(name):
    path = logs / f"{name}.log"
    return path.read_text(errors="replace") if path.exists() else ""


runs = [line.split("\t") for line in (logs / "runs.tsv").read_text().splitlines()] if (logs / "runs.tsv").exists() else []
status = {run[0]: run[1] for run in runs}


def missing(measure, bench, target):
    why = ("not run" if bench not in status else "failed" if status[bench] != "0" else "printed no such line")
    rows.append((measure, f"not measured ({bench}: {why})", "", "", target, "?"))


def met(ok):
    return "yes" if ok else "**no**"


# The lists and the report beside their floors (floors_bench: the replies
# are byte-identical, or no line is printed).
FLOOR = re.compile(r"^(.*): velm-cmd median ([\d.]+) ms, floor median ([\d.]+) ms, velm-cmd / floor = ([\d.]+)", re.M)
timed = {m[1]: (float(m[2]), float(m[3])) for m in FLOOR.finditer(log("lists") + log("today"))}
INSTRUCTIONS = re.compile(r"^(.*): velm-cmd ([\d.]+) M, floor ([\d.]+) M instructions per warm call", re.M)
counted = {m[1]: (float(m[2]), float(m[3])) for m in INSTRUCTIONS.finditer(log("warm_call_instructions"))}
REPORT_10 = "report_summary 10 year(s) of 300,000 orders"
REPORT_1 = "report_summary 1 year(s) of 300,000 orders"
LISTS = [f"{c} at {n} products" for c in ("sales_products_list", "purchase_products_list", "products_list")
         for n in (5000, 50000, 100000)]


def side_by_side(figures, label, unit, target, bench, measure=None):
    measure = measure or label
    if label not in figures:
        return missing(measure, bench, f"≤ {target}" if target else "—")
    ours, theirs = figures[label]
    ratio = ours / theirs
    rows.append((measure, f"{ours:.1f} {unit}", f"{theirs:.1f} {unit}", f"{ratio:.2f}",
                 f"≤ {target}" if target else "—", met(ratio <= target) if target else ""))


# The Sales page in the real window: what the cashier waits for, from a key
# sent until the page is ready for the next one, keystrokes beside a plain
# input measured with them.
sales_page = log("sales_page")
KEYSTROKE = re.compile(r"^keystroke, (.*) \((X keys|WebDriver keys)\): median ([\d.]+) ms, max ([\d.]+) ms, "
                       r"plain input ([\d.]+) ms, ratio ([\d.]+)", re.M)


def keystroke_rows(text, bench, what):
    found = list(KEYSTROKE.finditer(text))
    if not found:
        return missing(f"keystroke in {what}", bench, "≤ 1.5× plain and ≤ 10 ms")
    for m in found:
        rows.append((f"keystroke, {m[1]} ({m[2]})", f"{m[3]} ms (max {m[4]})", f"plain input {m[5]} ms", m[6],
                     "≤ 1.5× plain and ≤ 10 ms", met(float(m[6]) <= 1.5 and float(m[3]) <= 10)))


keystroke_rows(sales_page, "sales_page", "the Sales page")

SIZES = ("313", "5,000", "20,000", "50,000")
for pattern, measure, target in (
        ("one scan, Enter to its cart line, {} products \\(X keys\\)", "one scan, Enter to its line, {} products", lambda n: 50),
        ("one scan, Enter to its cart line, {} products \\(WebDriver keys\\)", "one scan with WebDriver keys, {} products", None),
        ("ten scans in a row, the last Enter to the tenth line, {} products \\(X keys\\)",
         "ten scans in a row, last Enter to the last line, {} products", lambda n: 150),
        ("the next customer's first scan right after a completed sale, Enter to its line, {} products \\(X keys\\)",
         "the next customer's first scan after a sale, {} products", lambda n: 100 if int(n.replace(",", "")) <= 5000 else 200)):
    for size in SIZES:
        m = re.search(rf"^{pattern.format(re.escape(size))}: median ([\d.]+) ms, max ([\d.]+) ms", sales_page, re.M)
        limit = target(size) if target else None
        shown = f"≤ {limit} ms" if limit else "—"
        if m:
            rows.append((measure.format(size), f"{m[1]} ms (max {m[2]})", "", "", shown,
                         met(float(m[1]) <= limit) if limit else ""))
        else:
            missing(measure.format(size), "sales_page", shown)

for pattern, measure, limit in (
        (r"open the page with five open orders, 50,000 products \(X keys\)", "Sales page open, five open orders, 50,000 products", 300),
        (r"first open with five open orders \(the catalogue changed meanwhile\), 50,000 products \(X keys\)",
         "Sales page first open after a catalogue change, five open orders, 50,000 products", 300),
        (r"  a scan at once after that open, Enter to its line, 50,000 products \(X keys\)",
         "after it: a scan at once, Enter to its line", None)):
    m = re.search(rf"^{pattern}: median ([\d.]+) ms, max ([\d.]+) ms", sales_page, re.M)
    shown = f"≤ {limit} ms" if limit else "—"
    if m:
        rows.append((measure, f"{m[1]} ms (max {m[2]})", "", "", shown, met(float(m[1]) <= limit) if limit else ""))
    else:
        missing(measure, "sales_page", shown)
for pattern, label in (("catalogue call to parsed value in the page", "the catalogue's call to its parsed value"),
                       ("catalogue bridge round trip", "bridge round trip"),
                       ("catalogue JSON.parse", "JSON.parse")):
    m = re.search(rf"^{pattern}: median ([\d.]+) ms, max ([\d.]+) ms", sales_page, re.M)
    if m:
        rows.append((f"the catalogue through the bridge: {label}", f"{m[1]} ms (max {m[2]})", "", "", "—", ""))
    else:
        missing(f"the catalogue through the bridge: {label}", "sales_page", "—")

# The other pages' keystrokes, the same way.
keystroke_rows(log("back_office_pages"), "back_office_pages", "the Purchases and Debts pages")
keystroke_rows(log("products_page"), "products_page", "the Products page")

for label in LISTS:
    side_by_side(timed, label, "ms", 1.15, "lists")
side_by_side(timed, REPORT_10, "ms", 1.1, "today", "report_summary 10 years, 300,000 orders")
side_by_side(timed, REPORT_1, "ms", None, "today", "report_summary 1 year, 300,000 orders")

# Start-up against the bare WebKitGTK program; "keep" is read as within 10 %
# of the ratio measured before.
startup = log("startup")
for measure, pattern, unit, before in (
        ("first paint, second start, against a bare WebKitGTK program",
         r"^first paint, second start: velm ([\d.]+) ms, bare ([\d.]+) ms, ratio ([\d.]+)", "ms", 1.05),
        ("idle memory (PSS after 10 s), against a bare WebKitGTK program",
         r"^PSS after 10 s idle: velm ([\d.]+) MB, bare ([\d.]+) MB, ratio ([\d.]+)", "MB", 0.86)):
    m = re.search(pattern, startup, re.M)
    target = f"keep (was {before:.2f}; met within 10 %)"
    if m:
        rows.append((measure, f"{m[1]} {unit}", f"{m[2]} {unit}", m[3], target, met(float(m[3]) <= before * 1.1)))
    else:
        missing(measure, "startup", target)

# Memory 5 s after four 5 MiB pictures and one read back, above idle, in
# each program of the page's form (every one must be within the target). PSS
# is the measure; RSS beside it, which other programs' shared pages do not
# move on a busy machine.
m = re.search(r"^PSS 5 s after the pictures, above idle \(framed\): (.*) \(target", startup, re.M)
idles = [int(x) for x in re.findall(r"^framed: idle (\d+) MB", startup, re.M)]
if m and idles:
    above = [(int(p), int(r)) for p, r in re.findall(r"(-?\d+) MB \(RSS (-?\d+) MB\)", m[1])]
    rows.append(("memory 5 s after four 5 MiB pictures and a 5 MiB read (PSS above idle, each program)",
                 ", ".join(f"{p:+d} MB (RSS {r:+d})" for p, r in above), f"idle {statistics.median(idles):.0f} MB", "",
                 "≤ +20 MB", met(max(p for p, _ in above) <= 20)))
else:
    missing("memory 5 s after four 5 MiB pictures and a 5 MiB read", "startup", "≤ +20 MB")

# The QR picture from the page, the page's form against the JSON arrays it sent at first, when run.
settings = log("settings")
qr = {m[1]: float(m[2]) for m in re.finditer(
    r"^settings_qr_update, 5 MiB picture, call to parsed settings \((\w+)\): median ([\d.]+) ms", settings, re.M)}
if "framed" in qr:
    rows.append(("settings_qr_update with a 5 MiB picture, from the page", f"{qr['framed']:.1f} ms",
                 f"as JSON arrays {qr['json']:.1f} ms" if "json" in qr else "", "", "≤ 100 ms", met(qr["framed"] <= 100)))
else:
    missing("settings_qr_update with a 5 MiB picture, from the page", "settings", "≤ 100 ms")

# The web process with the largest accepted picture (at the pixel limit)
# against the same pages without pictures.
pictures = log("picture_memory")
for step, what in (("as cover, list", "on the Products list"), ("as cover, form", "in the product form"), ("as the QR", "as the transfer QR")):
    m = re.search(rf"^web process, the largest accepted picture {step}, above none: ([+-]\d+) MB RSS \(PSS ([+-]\d+) MB\)", pictures, re.M)
    measure = f"web process with the largest accepted picture {what}, above none"
    if m:
        rows.append((measure, f"{m[1]} MB RSS (PSS {m[2]} MB)", "", "", "≤ +50 MB", met(int(m[1]) <= 50)))
    else:
        missing(measure, "picture_memory", "≤ +50 MB")
# The fsync-family calls of a 5-line cash checkout, counted by strace.
fsyncs = log("fsyncs")
m = re.search(r"^fsync-family calls of one cash checkout \(5 lines\), velm-cmd started for it, 30 runs: "
              r"median (\d+), max (\d+)", fsyncs, re.M)
if m:
    rows.append(("fsync calls of one cash checkout, one velm-cmd run each (median of 30)", f"{m[1]} (max {m[2]})", "", "",
                 "≤ 2", met(int(m[2]) <= 2)))
else:
    missing("fsync calls of one cash checkout, one velm-cmd run each", "fsyncs", "≤ 2")
m = re.search(r"^fsync-family calls per cash checkout \(5 lines\), (\d+) in one velm-cmd, checkpoints included: "
              r"mean ([\d.]+)", fsyncs, re.M)
if m:
    rows.append((f"fsync calls per cash checkout, {m[1]} in one process (the log's checkpoint included)", m[2], "", "",
                 "≤ 2 + 3 per 1000 log frames (≤ 2.1)", met(float(m[2]) <= 2.1)))
else:
    missing("fsync calls per cash checkout, 200 in one process", "fsyncs", "≤ 2.1")
m = re.search(r"^fsync-family calls of one cash checkout beside an idle connection: (\d+)", fsyncs, re.M)
if m:
    rows.append(("fsync calls of one cash checkout beside an idle connection", m[1], "", "", "≤ 2", met(int(m[1]) <= 2)))
else:
    missing("fsync calls of one cash checkout beside an idle connection", "fsyncs", "≤ 2")

# Instructions per warm call: the figures that do not move with the load.
for label in LISTS:
    side_by_side(counted, label, "M", 1.15, "warm_call_instructions", f"instructions: {label}")
side_by_side(counted, REPORT_10, "M", 1.1, "warm_call_instructions", "instructions: report_summary 10 years")

print("| measure | program | floor or bare | ratio | target | met |")
print("|---|---|---|---|---|---|")
for row in rows:
    print("| " + " | ".join(row) + " |")

if runs:
    print()
    print("| bench | seconds | load at its start | load at its end | result |")
    print("|---|---|---|---|---|")
    for name, code, seconds, start, end in runs:
        print(f"| {name} | {seconds} | {start} | {end} | {'ok' if code == '0' else 'FAILED (exit ' + code + ')'} |")
