#!/usr/bin/env bash
# ./dev soak FILE [N] [AT_ONCE]: runs one end-to-end file N times (default 20),
# AT_ONCE copies at a time (default 4), beside whatever else the machine is
# doing, after a build (./dev test or ./dev run builds what it needs). Prints
# one line per run and then the pass and fail counts with the times
# (fastest, median, slowest). The output of a failed run is kept in
# build/soak-logs/. Not part of ./dev test; load of its own (stress-ng,
# taskset) is the caller's to add. Exit code 1 when a run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
file=${1:?usage: ./dev soak FILE [N] [AT_ONCE]}
runs=${2:-20}
at_once=${3:-4}
[ -f "$file" ] || { echo "soak: no file $file" >&2; exit 2; }
[ -x build/velm ] || { echo "soak: build/velm is missing; build first (./dev test or ./dev run)" >&2; exit 2; }
logs=build/soak-logs/$(basename "$file" .test.mjs)
rm -rf "$logs"
mkdir -p "$logs"
results=$logs/results.tsv
: >"$results"

one_run() {
  local i=$1 start end status=0
  start=$(date +%s%N)
  TZ=Asia/Ho_Chi_Minh node --test --test-reporter=spec "$file" >"$logs/run-$i.log" 2>&1 || status=$?
  end=$(date +%s%N)
  local ms=$(( (end - start) / 1000000 ))
  printf '%s\t%s\t%s\n' "$i" "$status" "$ms" >>"$results"
  if [ "$status" -eq 0 ]; then
    rm -f "$logs/run-$i.log"
    echo "soak: run $i passed in $ms ms (load $(cut -d' ' -f1 /proc/loadavg))"
  else
    echo "soak: run $i FAILED in $ms ms (load $(cut -d' ' -f1 /proc/loadavg)); $logs/run-$i.log:"
    grep -E '^ *(✖|not ok)|Error|timed out|never showed' "$logs/run-$i.log" | head -5 | sed 's/^/    /'
  fi
}

start=$SECONDS
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
running=0
for i in $(seq 1 "$runs"); do
  one_run "$i" &
  running=$((running + 1))
  if [ "$running" -ge "$at_once" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
passed=$(awk -F'\t' '$2 == 0' "$results" | wc -l)
failed=$(awk -F'\t' '$2 != 0' "$results" | wc -l)
times=$(cut -f3 "$results" | sort -n)
median=$(sed -n "$(( (runs + 1) / 2 ))p" <<<"$times")
echo "soak: $file: $passed passed, $failed failed of $runs, $at_once at a time;" \
  "each $(( $(head -1 <<<"$times") / 1000 ))–$(( $(tail -1 <<<"$times") / 1000 )) s (median $(( median / 1000 )) s);" \
  "$(( SECONDS - start )) s in all; load average $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
[ "$failed" -eq 0 ]
