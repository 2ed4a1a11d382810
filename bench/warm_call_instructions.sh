#!/usr/bin/env bash
# Instructions of one warm call, counted by callgrind: a run of three calls
# less a run of two, so that start-up and the first call's cold caches drop
# out. Counts repeat on a loaded machine where times do not.
#   VELM_BUILD=build bash bench/warm_call_instructions.sh
#     velm-cmd beside its floor (bench/*_floor.c) for the three lists at
#     5,000, 50,000 and 100,000 products (bench/lists.sh's folders) and the
#     report over ten years (bench/today.sh's folder); target: velm-cmd /
#     floor <= 1.15 for the lists, <= 1.1 for the report. The 40 callgrind
#     runs go VELM_BENCH_JOBS at a time (default: every core), each on its
#     own copy of its folder; about 1,100 CPU-seconds, the longest run (the
#     report through velm-cmd) 2-4 minutes. ./dev bench runs this last, so
#     that it never runs beside a timed bench.
#   bench/warm_call_instructions.sh <program> <XDG_DATA_HOME> '<command line>'
#     one count; <program> is velm-cmd or a floor: both read the same lines.
set -euo pipefail

count() {
  local program=$1 data=$2 line=$3 calls=$4
  for ((i = 0; i < calls; i++)); do printf '%s\n' "$line"; done |
    XDG_DATA_HOME=$data valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# warm PROGRAM DATA LINE: the count of one warm call, in instructions.
warm() {
  local two three
  two=$(count "$1" "$2" "$3" 2)
  three=$(count "$1" "$2" "$3" 3)
  [ -n "$two" ] && [ -n "$three" ] || { echo "callgrind gave no count for $1 on '$3'" >&2; return 1; }
  echo $((three - two))
}

millions() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1e6 }'; }

if [ $# -eq 3 ]; then
  echo "$(millions "$(warm "$@")") M instructions per warm call"
  exit 0
fi
[ $# -eq 0 ] || { echo "usage: $0 [<program> <XDG_DATA_HOME> '<command line>']" >&2; exit 2; }

command -v valgrind >/dev/null 2>&1 || { echo "valgrind not installed: instruction counts skipped"; exit 0; }
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${VELM_BUILD:-$here/../build}" && pwd)
jobs=${VELM_BENCH_JOBS:-$(nproc)}
source "$here/filled.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pairs to count, a line each: label, velm-cmd's folder, command line,
# the floor, separated by tabs; the longest first, so that the last to end
# is a short one.
fill() { "$build/today_bench" "$1/com.orvan.velm" reads >/dev/null; }
filled=$(filled_folder "$build" today "$here/today_bench.cpp" fill)
to=$(date +%F)
from=$(date -d "$to -10 years +1 day" +%F)
printf '%s\t%s\t%s\t%s\n' "report_summary 10 year(s) of 300,000 orders" "$filled" \
  "report_summary {\"filter\":{\"fromDate\":\"$from\",\"toDate\":\"$to\"}}" report_summary_floor >"$work/pairs"
for n in 100000 50000 5000; do
  fill() { "$build/floors_bench" fill "$1" "$n"; }
  filled=$(filled_folder "$build" "lists-$n" "$here/floors_bench.cpp" fill)
  for command in products_list purchase_products_list sales_products_list; do
    printf '%s\t%s\t%s\t%s\n' "$command at $n products" "$filled" "$command {}" "${command}_floor"
  done
done >>"$work/pairs"

# One callgrind run a job: pair, program (velm-cmd or the floor), calls.
# Each run has its own copy of its folder: runs on one folder never meet, and
# start-up's writes stay in the copy.
run() {
  local pair=$1 which=$2 calls=$3 label folder line floor program copy
  IFS=$'\t' read -r label folder line floor < <(sed -n "${pair}p" "$work/pairs")
  program=velm-cmd
  [ "$which" = floor ] && program=$floor
  copy="$work/data-$pair-$which-$calls"
  cp -a "$folder" "$copy"
  count "$build/$program" "$copy" "$line" "$calls" >"$work/count-$pair-$which-$calls"
  rm -rf "$copy"
}
export -f run count
export work build

pairs=$(wc -l <"$work/pairs")
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); $((4 * pairs)) callgrind runs, $jobs at a time"
start=$SECONDS
for ((i = 1; i <= pairs; i++)); do
  for which in velm-cmd floor; do printf '%s %s 3\n%s %s 2\n' "$i" "$which" "$i" "$which"; done
done | xargs -P "$jobs" -L 1 bash -c 'run "$@"' run
echo "counted in $((SECONDS - start)) s; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# warm PAIR WHICH: one warm call's count, three calls less two.
warm_of() {
  local two three
  two=$(cat "$work/count-$1-$2-2") three=$(cat "$work/count-$1-$2-3")
  [ -n "$two" ] && [ -n "$three" ] || { echo "callgrind gave no count for $(sed -n "$1p" "$work/pairs" | cut -f1) ($2)" >&2; return 1; }
  echo $((three - two))
}
for ((i = 1; i <= pairs; i++)); do
  label=$(sed -n "${i}p" "$work/pairs" | cut -f1)
  ours=$(warm_of "$i" velm-cmd) theirs=$(warm_of "$i" floor)
  echo "$label: velm-cmd $(millions "$ours") M, floor $(millions "$theirs") M instructions per warm call," \
    "velm-cmd / floor = $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"
done
