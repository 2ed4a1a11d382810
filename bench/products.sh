#!/usr/bin/env bash
# Catalogue figures through the headless driver: products_list at 5,000 and
# 50,000 products, product_image_read of a 5 MiB picture, product_create with
# four 5 MiB pictures (time and peak memory). products_list runs beside its
# floor (bench/products_list_floor.c); target: velm-cmd / floor <= 1.15 at
# both sizes (bench/lists.sh measures it at 100,000 products too).
set -euo pipefail
build=${VELM_BUILD:-build}
"$build/products_bench" "$build/velm-cmd" "$build/products_list_floor"
