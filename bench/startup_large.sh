#!/usr/bin/env bash
# Start-up on a large shop's file (100,000 products, 1.2 million stock
# movements, about 250 MB): the headless start-up path, which runs every
# check the program runs before its window shows, timed through the driver.
#   VELM_BUILD=build bash bench/startup_large.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${VELM_BUILD:-$here/../build}
runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work
"$build/velm-cmd" </dev/null >/dev/null
python3 "$here/startup/fill_large_shop.py" "$work/com.orvan.velm/velm.sqlite3"
echo "database: $(du -m "$work/com.orvan.velm/velm.sqlite3" | cut -f1) MB"
for _ in $(seq "$runs"); do
  /usr/bin/time -f "%e" "$build/velm-cmd" </dev/null 2>>"$work/times" >/dev/null
done
python3 - "$work/times" <<'PY'
import statistics, sys
times = [float(t) for t in open(sys.argv[1]).read().split()]
print(f"start-up on the large file: median {statistics.median(times):.2f} s, min {min(times):.2f} s, max {max(times):.2f} s")
PY
