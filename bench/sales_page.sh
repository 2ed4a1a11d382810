#!/usr/bin/env bash
# The Sales page in the real window at 313 to 50,000 products, as the cashier
# waits for it: keystrokes beside a plain input, scans with real X keys (one,
# ten in a row, the next customer's after a sale), opening the page with five
# open orders.
set -euo pipefail
cd "$(dirname "$0")/.."
VELM_BUILD="${VELM_BUILD:-$PWD/build}" node bench/sales-page-bench.mjs
