#!/usr/bin/env bash
# Today, report and backup figures: backup_create and backup_restore of a
# 200 MB database beside the floor of a bare VACUUM INTO with the same
# verification, report_summary over one and ten years at 300,000 orders,
# and today_dashboard.
set -euo pipefail
build=${VELM_BUILD:-build}
"$build/today_bench"
