#!/usr/bin/env bash
# Start-up and idle memory of the program against a bare GTK + WebKitGTK
# program showing a static page of the same size, alternating, in one run:
# launch to first paint (first start on an empty data folder, and a second
# start), and the PSS of each program with its web processes after 10 s idle.
#   VELM_BUILD=build bash bench/startup.sh [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${VELM_BUILD:-$here/../build}
rounds=${1:-5}
work=$(mktemp -d)
trap 'kill $xpid 2>/dev/null || true; rm -rf "$work"' EXIT

gcc -O2 -o "$work/probe" "$here/startup/first_paint_probe.c" -lX11
gcc -O2 -o "$work/bare" "$here/startup/bare_shell.c" $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
python3 "$here/startup/bare_page.py" "$here/../ui/dist" "$work/bare.html"

Xvfb -displayfd 3 -br -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

pss_of_group() {
  local group=$1 total=0 p v
  for p in $(ps -e -o pid=,pgid= | awk -v g="$group" '$2 == g { print $1 }'); do
    v=$(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${v:-0}))
  done
  echo $((total / 1024))
}

# one NAME HOME MEASURE_MEMORY -- program...: prints "NAME paint_ms [pss_mb]"
one() {
  local name=$1 home=$2 memory=$3; shift 4
  local out pid paint line
  out=$(XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config "$work/probe" 1366 820 20000 -- "$@" || true)
  pid=$(sed -n 's/^pid=//p' <<<"$out")
  paint=$(sed -n 's/.*paint_ms=\([-0-9]*\).*/\1/p' <<<"$out")
  line="$name $paint"
  if [ "$memory" = yes ]; then
    sleep 10
    line="$line $(pss_of_group "$pid")"
  fi
  echo "$line" >>"$work/results"
  kill -TERM -- "-$pid" 2>/dev/null || true
  sleep 1
  kill -KILL -- "-$pid" 2>/dev/null || true
}

for round in $(seq "$rounds"); do
  a=$work/bare-$round b=$work/velm-$round
  mkdir -p "$a" "$b"
  one bare-first "$a" no -- "$work/bare" "$work/bare.html"
  one velm-first "$b" no -- "$build/velm"
  one bare-second "$a" yes -- "$work/bare" "$work/bare.html"
  one velm-second "$b" yes -- "$build/velm"
done

python3 - "$work/results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    parts = line.split()
    rows.setdefault(parts[0], []).append([float(x) for x in parts[1:]])
def med(name, col):
    return statistics.median(r[col] for r in rows[name])
print(f"first paint, first start : velm {med('velm-first',0):.0f} ms, bare {med('bare-first',0):.0f} ms")
print(f"first paint, second start: velm {med('velm-second',0):.0f} ms, bare {med('bare-second',0):.0f} ms, ratio {med('velm-second',0)/med('bare-second',0):.2f}")
print(f"first start minus second start: velm {med('velm-first',0)-med('velm-second',0):.0f} ms, bare {med('bare-first',0)-med('bare-second',0):.0f} ms")
print(f"PSS after 10 s idle: velm {med('velm-second',1):.0f} MB, bare {med('bare-second',1):.0f} MB, ratio {med('velm-second',1)/med('bare-second',1):.2f}")
PY

# Memory after large picture calls, through the real window.
VELM_BUILD=$build node "$here/startup_memory.mjs"
