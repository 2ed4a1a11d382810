#!/usr/bin/env bash
# Sale figures through the headless driver on 50,000 products and 300,000
# past orders: sale_checkout in cash and on credit beside the floor of the
# same statements, the history for a day and a month, the products for sale
# and one order; then the fsync calls of one checkout, counted by strace,
# alone and beside an idle second connection.
# The filled folder is kept in the build folder (keyed by the fill's source),
# since filling takes about a minute.
set -euo pipefail
build=${VELM_BUILD:-build}
here=$(cd "$(dirname "$0")" && pwd)
key=$(sha1sum "$here/sales_bench.cpp" | cut -c1-12)
filled="$build/bench-data/sales-$key"
if [ ! -d "$filled" ]; then
  rm -rf "$build/bench-data"/sales-*
  mkdir -p "$filled.tmp"
  "$build/sales_bench" fill "$filled.tmp"
  mv "$filled.tmp" "$filled"
fi
"$build/sales_bench" "$build/velm-cmd" "$filled"

# fsync, fdatasync and friends of one checkout, on a fresh folder with the
# seed data (the count does not depend on the file's size, and start-up's
# health check of the filled file is slow under strace): a run with no call
# gives the start-up's own calls, which are subtracted.
if command -v strace >/dev/null 2>&1; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  line='sale_checkout {"input":{"customerName":"","customerPhone":"","note":"","paymentMethod":"cash","cashReceived":500000,"items":[{"productId":1,"quantity":1,"unitPrice":4000},{"productId":2,"quantity":1,"unitPrice":10000},{"productId":5,"quantity":1,"unitPrice":12000},{"productId":6,"quantity":1,"unitPrice":65000},{"productId":7,"quantity":1,"unitPrice":6000}]}}'
  XDG_DATA_HOME="$work/xdg" "$build/velm-cmd" <<<"" >/dev/null  # create and seed the file first
  count() {
    strace -f -c -e trace=fsync,fdatasync,sync_file_range,msync -o "$work/strace.txt" \
      env XDG_DATA_HOME="$work/xdg" "$build/velm-cmd" <<<"$1" >/dev/null
    awk '$NF ~ /^(fsync|fdatasync|sync_file_range|msync)$/ { n += $4 } END { print n + 0 }' "$work/strace.txt"
  }
  base=$(count "")
  one=$(count "$line")
  echo "fsync-family calls of one cash checkout (5 lines): $((one - base)) (start-up alone: $base)"
  # The same beside a second connection that stays open and idle: SQLite
  # skips the checkpoint at velm-cmd's close, so only the commit's own syncs
  # are left (none would mean the reply went out before the sale was on disk).
  mkfifo "$work/idle.in"
  sqlite3 "$work/xdg/com.orvan.velm/velm.sqlite3" <"$work/idle.in" >"$work/idle.out" &
  idle=$!
  exec 9>"$work/idle.in"
  echo "SELECT 'open' FROM products LIMIT 1;" >&9  # a read: the connection then holds the file
  until grep -q open "$work/idle.out"; do sleep 0.05; done
  # One checkout first: the WAL's header and its name are synced once, when
  # the file is made; a shop's day is the commits that follow.
  XDG_DATA_HOME="$work/xdg" "$build/velm-cmd" <<<"$line" >/dev/null
  base=$(count "")
  one=$(count "$line")
  echo "fsync-family calls of one cash checkout beside an idle connection: $((one - base)) (start-up alone: $base)"
  exec 9>&-
  wait "$idle"
  strace -f -e trace=fsync,fdatasync,unlink -o "$work/trace.txt" env XDG_DATA_HOME="$work/xdg" "$build/velm-cmd" <<<"$line" >/dev/null
  echo "  the calls of that run, in order:"
  sed 's/^[0-9]* */    /' "$work/trace.txt" | grep -v '^ *+++'
else
  echo "strace not installed: fsync count skipped"
fi
