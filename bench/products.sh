#!/usr/bin/env bash
# Catalogue figures through the headless driver: products_list at 5,000 and
# 50,000 products, product_image_read of a 5 MiB picture, product_create with
# four 5 MiB pictures (time and peak memory).
#
# The second pass runs the same calls with glibc told to keep freed memory
# for reuse instead of handing it back at once: on machines where touching
# fresh pages is slow (virtual machines), the difference between the passes
# is what the allocator costs, not the commands.
set -euo pipefail
build=${VELM_BUILD:-build}
echo "-- default allocator"
"$build/products_bench" "$build/velm-cmd"
echo "-- freed memory kept for reuse (MALLOC_MMAP_THRESHOLD_, MALLOC_TRIM_THRESHOLD_)"
MALLOC_MMAP_THRESHOLD_=134217728 MALLOC_TRIM_THRESHOLD_=536870912 "$build/products_bench" "$build/velm-cmd"
