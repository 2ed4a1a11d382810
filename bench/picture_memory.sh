#!/usr/bin/env bash
# The web process's memory with the largest accepted picture as a product's
# cover (list, form) and as the transfer QR, against the same pages without
# pictures (bench/picture_memory.mjs).
#   VELM_BUILD=build bash bench/picture_memory.sh [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."
exec node bench/picture_memory.mjs "${1:-2}"
