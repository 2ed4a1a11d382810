#!/usr/bin/env bash
# Sale figures through the headless driver on 50,000 products and 300,000
# past orders: sale_checkout in cash and on credit beside the floor of the
# same statements, the history for a day and a month, the products for sale
# and one order.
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

# The fsync calls of a checkout: bench/fsyncs.sh.
