#!/usr/bin/env bash
# Writing a reply that carries a 5 MiB picture. Target: under 100 ms.
set -euo pipefail
build=${VELM_BUILD:?VELM_BUILD must name the build folder}
"$build/bridge_bench" encode 5
