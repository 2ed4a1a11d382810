#!/usr/bin/env bash
# The list commands beside their floors (bench/*_floor.c): products_list,
# sales_products_list and purchase_products_list at 5,000, 50,000 and
# 100,000 products, replies compared byte for byte, ratio of the medians.
# Target: velm-cmd / floor <= 1.15 for each. The filled folders are kept in
# the build folder (keyed by the fill's source).
set -euo pipefail
build=${VELM_BUILD:-build}
here=$(cd "$(dirname "$0")" && pwd)
key=$(sha1sum "$here/floors_bench.cpp" | cut -c1-12)
for n in 5000 50000 100000; do
  filled="$build/bench-data/lists-$n-$key"
  if [ ! -d "$filled" ]; then
    rm -rf "$build/bench-data"/lists-$n-*
    mkdir -p "$filled.tmp"
    "$build/floors_bench" fill "$filled.tmp" "$n"
    mv "$filled.tmp" "$filled"
  fi
  for command in products_list sales_products_list purchase_products_list; do
    "$build/floors_bench" compare "$build/velm-cmd" "$build/${command}_floor" "$filled" "$command at $n products" "$command {}"
  done
done
