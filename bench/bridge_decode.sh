#!/usr/bin/env bash
# Decoding an argument object that carries 20 MiB of picture bytes: in the
# bridge itself (read + decode), then one whole call through the driver.
# Targets: under 1 s and under 400 MB peak memory.
set -euo pipefail
build=${VELM_BUILD:?VELM_BUILD must name the build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/velm-bench-bridge" make-args "$work/args.json" 20
"$build/velm-bench-bridge" decode "$work/args.json"

# The driver reads the line, parses it and dispatches it; product_create
# decodes its input once it is in the command table, any other command
# still reads the whole argument object.
command=product_create
probe=$(XDG_DATA_HOME="$work/data" "$build/velm-cmd" product_create '{}' 2>/dev/null || true)
if [ "$probe" = 'err "Command product_create not found"' ]; then
  command=backups_list
fi
{ printf '%s ' "$command"; cat "$work/args.json"; printf '\n'; } > "$work/line.txt"
XDG_DATA_HOME="$work/data" /usr/bin/time -f '%e %M' -o "$work/time.txt" "$build/velm-cmd" < "$work/line.txt" > "$work/reply.txt"
read -r seconds kilobytes < "$work/time.txt"
echo "driver: $command with a $(du -m "$work/line.txt" | cut -f1) MiB argument line answered in ${seconds} s, peak memory $((kilobytes / 1024)) MiB; reply: $(head -c 80 "$work/reply.txt")"
