#!/usr/bin/env bash
# The Sales page in the real window with 50,000 products: scan to cart line,
# a search key stroke, completing a sale, opening the page with five open orders.
set -euo pipefail
cd "$(dirname "$0")/.."
VELM_BUILD="${VELM_BUILD:-$PWD/build}" node bench/sales-page-bench.mjs
