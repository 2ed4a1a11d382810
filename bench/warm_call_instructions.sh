#!/usr/bin/env bash
# Instructions of one warm call, counted by callgrind: a run of three calls
# less a run of two, so that start-up and the first call's cold caches drop
# out. Counts repeat on a loaded machine where times do not.
#   VELM_BUILD=build bash bench/warm_call_instructions.sh
#     velm-cmd beside its floor (bench/*_floor.c) for the three lists at
#     5,000, 50,000 and 100,000 products (bench/lists.sh's folders) and the
#     report over ten years (bench/today.sh's folder); target: velm-cmd /
#     floor <= 1.15 for the lists, <= 1.1 for the report. The counts run
#     VELM_BENCH_JOBS at a time (default: every core), each on its own copy
#     of the folder; ./dev bench runs this last, after the timed benches.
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

# One job a line: label, program, folder, command line, separated by tabs.
for n in 5000 50000 100000; do
  fill() { "$build/floors_bench" fill "$1" "$n"; }
  filled=$(filled_folder "$build" "lists-$n" "$here/floors_bench.cpp" fill)
  for command in products_list sales_products_list purchase_products_list; do
    printf '%s\t%s\t%s\t%s\n' "$command at $n products" velm-cmd "$filled" "$command {}"
    printf '%s\t%s\t%s\t%s\n' "$command at $n products" "${command}_floor" "$filled" "$command {}"
  done
done >"$work/jobs"
fill() { "$build/today_bench" "$1/com.orvan.velm" reads >/dev/null; }
filled=$(filled_folder "$build" today "$here/today_bench.cpp" fill)
to=$(date +%F)
from=$(date -d "$to -10 years +1 day" +%F)
for program in velm-cmd report_summary_floor; do
  printf '%s\t%s\t%s\t%s\n' "report_summary 10 year(s) of 300,000 orders" "$program" "$filled" \
    "report_summary {\"filter\":{\"fromDate\":\"$from\",\"toDate\":\"$to\"}}"
done >>"$work/jobs"

# A job's own copy of its folder: the runs of one folder never meet, and
# start-up's writes stay in the copy.
job() {
  local number=$1 label program folder line copy
  IFS=$'\t' read -r label program folder line < <(sed -n "${number}p" "$work/jobs")
  copy="$work/data-$number"
  cp -a "$folder" "$copy"
  warm "$build/$program" "$copy" "$line" >"$work/count-$number"
  rm -rf "$copy"
}
export -f job warm count
export work build

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); $(wc -l <"$work/jobs") counts, $jobs at a time"
start=$SECONDS
seq "$(wc -l <"$work/jobs")" | xargs -P "$jobs" -I{} bash -c 'job {}'
echo "counted in $((SECONDS - start)) s; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# The jobs come in pairs, velm-cmd then its floor.
total=$(wc -l <"$work/jobs")
for ((i = 1; i <= total; i += 2)); do
  label=$(sed -n "${i}p" "$work/jobs" | cut -f1)
  ours=$(cat "$work/count-$i") theirs=$(cat "$work/count-$((i + 1))")
  echo "$label: velm-cmd $(millions "$ours") M, floor $(millions "$theirs") M instructions per warm call," \
    "velm-cmd / floor = $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"
done
