#!/usr/bin/env bash
# Settings figures through the headless driver: settings_qr_update with a
# 5 MiB picture and settings_get returning it.
set -euo pipefail
build=${VELM_BUILD:-build}
"$build/settings_bench" "$build/velm-cmd"
# The same call from the page in the real window, the picture crossing the
# bridge as JSON and beside the text.
VELM_BUILD=$build node "$(dirname "$0")/qr_picture.mjs"
