#!/usr/bin/env bash
# The list commands beside their floors (bench/*_floor.c): products_list,
# sales_products_list and purchase_products_list at 5,000, 50,000 and
# 100,000 products, replies compared byte for byte, ratio of the medians.
# Target: velm-cmd / floor <= 1.15 for each. The filled folders are kept in
# the build folder (keyed by the fill's source).
set -euo pipefail
build=${VELM_BUILD:-build}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/filled.bash"
for n in 5000 50000 100000; do
  fill() { "$build/floors_bench" fill "$1" "$n"; }
  filled=$(filled_folder "$build" "lists-$n" "$here/floors_bench.cpp" fill)
  for command in products_list sales_products_list purchase_products_list; do
    "$build/floors_bench" compare "$build/velm-cmd" "$build/${command}_floor" "$filled" "$command at $n products" "$command {}"
  done
done
