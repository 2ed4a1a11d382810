#!/usr/bin/env bash
# Today, report and backup figures: backup_create and backup_restore of a
# 200 MB database beside the floor of a bare VACUUM INTO with the same
# verification, report_summary over one and ten years at 300,000 orders,
# and today_dashboard. Then report_summary through velm-cmd beside its floor
# (bench/report_summary_floor.c) on a kept copy of that shop, target
# velm-cmd / floor <= 1.1 over ten years.
set -euo pipefail
build=${VELM_BUILD:-build}
here=$(cd "$(dirname "$0")" && pwd)
"$build/today_bench"

source "$here/filled.bash"
fill() { "$build/today_bench" "$1/com.orvan.velm" reads >/dev/null; }
filled=$(filled_folder "$build" today "$here/today_bench.cpp" fill)
to=$(date +%F)
for years in 1 10; do
  from=$(date -d "$to -$years years +1 day" +%F)
  "$build/floors_bench" compare "$build/velm-cmd" "$build/report_summary_floor" "$filled" "report_summary $years year(s) of 300,000 orders" \
    "report_summary {\"filter\":{\"fromDate\":\"$from\",\"toDate\":\"$to\"}}" 9
done
