#!/usr/bin/env bash
# Instructions of one warm call, counted by callgrind: a run of three calls
# less a run of two, so that start-up and the first call's cold caches drop
# out. Counts repeat on a loaded machine where times do not.
#   bench/warm_call_instructions.sh <program> <XDG_DATA_HOME> '<command line>'
# <program> is velm-cmd or a floor (bench/*_floor.c): both read the same lines.
set -euo pipefail
program=$1 data=$2 line=$3
count() {
  local calls=$1
  for ((i = 0; i < calls; i++)); do printf '%s\n' "$line"; done |
    XDG_DATA_HOME=$data valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
two=$(count 2)
three=$(count 3)
echo "$(( (three - two) / 100000 ))" | sed 's/\(.\)$/.\1/' | xargs -I{} echo "{} M instructions per warm call"
