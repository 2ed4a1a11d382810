#!/usr/bin/env bash
# Sale figures through the headless driver on 50,000 products and 300,000
# past orders: sale_checkout in cash and on credit beside the floor of the
# same statements, the history for a day and a month, the products for sale
# and one order. Then the fsync calls of one checkout, counted by strace
# when it is installed.
set -euo pipefail
build=${VELM_BUILD:-build}
"$build/sales_bench" "$build/velm-cmd"
