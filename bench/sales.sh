#!/usr/bin/env bash
# Sale figures through the headless driver on 50,000 products and 300,000
# past orders: sale_checkout in cash and on credit beside the floor of the
# same statements, the history for a day and a month, the products for sale
# and one order; then the fsync calls of one checkout, counted by strace.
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

# fsync, fdatasync and friends of one checkout: a fresh driver process, one
# call, the calls of start-up subtracted by a run that makes no call.
if command -v strace >/dev/null 2>&1; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -r "$filled" "$work/xdg"
  line='sale_checkout {"input":{"customerName":"","customerPhone":"","note":"","paymentMethod":"cash","cashReceived":500000,"items":[{"productId":13,"quantity":1,"unitPrice":15000},{"productId":14,"quantity":1,"unitPrice":15000},{"productId":15,"quantity":1,"unitPrice":15000},{"productId":16,"quantity":1,"unitPrice":15000},{"productId":17,"quantity":1,"unitPrice":15000}]}}'
  count() {
    strace -f -c -e trace=fsync,fdatasync,sync_file_range,msync -o "$work/strace.txt" \
      env XDG_DATA_HOME="$work/xdg" "$build/velm-cmd" <<<"$1" >/dev/null
    awk '$NF ~ /^(fsync|fdatasync|sync_file_range|msync)$/ { n += $4 } END { print n + 0 }' "$work/strace.txt"
  }
  base=$(count "")
  one=$(count "$line")
  echo "fsync-family calls of one cash checkout (5 lines): $((one - base)) (start-up alone: $base)"
  strace -f -e trace=fsync,fdatasync,openat,unlink -o "$work/trace.txt" env XDG_DATA_HOME="$work/xdg" "$build/velm-cmd" <<<"$line" >/dev/null
  grep -E 'fsync|fdatasync|unlink' "$work/trace.txt" | sed 's/^[0-9]* */  /' | tail -n 12
else
  echo "strace not installed: fsync count skipped"
fi
