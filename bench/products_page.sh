#!/usr/bin/env bash
# The Products page in the real window with 5,000 products of one picture
# each: switching to the page, a filter keystroke, and the web process's
# memory after paging through 20 pages.
set -euo pipefail
build=${VELM_BUILD:-build}
VELM_BUILD="$build" node "$(dirname "$0")/products_page.mjs"
