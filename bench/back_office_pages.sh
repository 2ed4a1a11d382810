#!/usr/bin/env bash
# The Purchases and Debts pages in the real window with 50,000 products and
# 5,000 debt accounts: switching to Purchases, search keystrokes on each page
# beside a plain input.
set -euo pipefail
cd "$(dirname "$0")/.."
VELM_BUILD="${VELM_BUILD:-$PWD/build}" node bench/back-office-pages-bench.mjs
