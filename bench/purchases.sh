#!/usr/bin/env bash
# Goods-in receipts and debt books through the headless driver: the lists at
# 5,000 accounts, 50,000 products and 100,000 receipts, and purchase_create of
# 50 lines against its floor.
set -euo pipefail
build=${VELM_BUILD:-build}
"$build/purchases_bench" "$build/velm-cmd"
