#!/usr/bin/env bash
# Decoding an argument object that carries 20 MiB of picture bytes: in the
# bridge itself (read + decode), then one whole call through the driver.
# Targets: under 1 s and under 400 MB peak memory.
set -euo pipefail
build=${VELM_BUILD:?VELM_BUILD must name the build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bridge_bench" make-args "$work/args.json" 20
"$build/bridge_bench" decode "$work/args.json"

# The driver reads the line, parses it, dispatches it and decodes the input.
command=product_create
{ printf '%s ' "$command"; cat "$work/args.json"; printf '\n'; } > "$work/line.txt"
XDG_DATA_HOME="$work/data" /usr/bin/time -f '%e %M' -o "$work/time.txt" "$build/velm-cmd" < "$work/line.txt" > "$work/reply.txt"
read -r seconds kilobytes < "$work/time.txt"
echo "driver: $command with a $(du -m "$work/line.txt" | cut -f1) MiB argument line answered in ${seconds} s, peak memory $((kilobytes / 1024)) MiB; reply: $(head -c 80 "$work/reply.txt")"
