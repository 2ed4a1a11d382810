#!/usr/bin/env bash
# The 9 MB `sales_products_list` reply at 50,000 products crossing the
# window's bridge, beside the core's own time for it, and a tiny round trip.
# VELM_COMPARE=<other velm> runs a second window with that program, the calls
# alternating; VELM_PAUSE_MS=3000 makes each large call after a quiet pause.
set -euo pipefail
cd "$(dirname "$0")/.."
VELM_BUILD="${VELM_BUILD:-$PWD/build}" node bench/bridge-crossing-bench.mjs "$@"
