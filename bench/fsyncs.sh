#!/usr/bin/env bash
# The fsync-family calls (fsync, fdatasync, sync_file_range, msync) of a
# 5-line cash checkout, counted by strace -f -c on a fresh folder with the
# seed data (the count does not depend on the file's size):
#   - 30 velm-cmd runs of one checkout each, less a run with no call (the
#     start-up's own calls): median and largest;
#   - 200 checkouts in one velm-cmd, each opening and closing its own
#     connection as every command in the window does: the mean, with the
#     checkpoint that empties the log every 1000 frames (three syncs: the
#     log, the file, and the next commit's new log header);
#   - one checkout beside an idle second connection (a database tool).
# Target: at most 2 per checkout (the commit's sync of the log, and the
# folder SQLite syncs at a connection's first sync of it).
set -euo pipefail
build=${VELM_BUILD:-build}
if ! command -v strace >/dev/null 2>&1; then
  echo "strace not installed: fsync counts skipped" >&2
  exit 1
fi
work=$(mktemp -d)
idle=
cleanup() {
  [ -z "$idle" ] || kill "$idle" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/xdg
database=$XDG_DATA_HOME/com.orvan.velm/velm.sqlite3
line='sale_checkout {"input":{"customerName":"","customerPhone":"","note":"","paymentMethod":"cash","cashReceived":500000,"items":[{"productId":1,"quantity":1,"unitPrice":4000},{"productId":2,"quantity":1,"unitPrice":10000},{"productId":5,"quantity":1,"unitPrice":12000},{"productId":6,"quantity":1,"unitPrice":65000},{"productId":7,"quantity":1,"unitPrice":6000}]}}'
checkouts=200

"$build/velm-cmd" <<<"" >/dev/null  # the file, made and seeded
# Stock for every checkout of the run, with its opening movement, as the
# books require.
sqlite3 "$database" "UPDATE products SET stock = stock + 100000;
  INSERT INTO inventory_movements(product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason)
  SELECT id, 'adjustment', stock - 100000, stock, 100000, 'bench' FROM products;"
"$build/velm-cmd" <<<"$line" >/dev/null  # the log made, as in a shop's day

# The calls of one velm-cmd fed `$1` on standard input.
count() {
  strace -f -c -e trace=fsync,fdatasync,sync_file_range,msync -o "$work/strace.txt" "$build/velm-cmd" <<<"$1" >"$work/out.txt"
  if grep -q '^err' "$work/out.txt"; then
    echo "a checkout failed: $(grep -m1 '^err' "$work/out.txt")" >&2
    exit 1
  fi
  awk '$NF ~ /^(fsync|fdatasync|sync_file_range|msync)$/ { n += $4 } END { print n + 0 }' "$work/strace.txt"
}

base=$(count "")
runs=()
for _ in $(seq 30); do
  runs+=($(( $(count "$line") - base )))
done
sorted=$(printf '%s\n' "${runs[@]}" | sort -n)
echo "fsync-family calls of one cash checkout (5 lines), velm-cmd started for it, 30 runs: median $(sed -n 15p <<<"$sorted"), max $(tail -1 <<<"$sorted") (start-up alone: $base) (target <= 2)"
strace -f -y -e trace=fsync,fdatasync -o "$work/trace.txt" "$build/velm-cmd" <<<"$line" >/dev/null
echo "  the calls of one such run, in order:"
sed 's/^[0-9]* */    /' "$work/trace.txt" | grep -v '^ *+++'
many=$(count "$(for _ in $(seq "$checkouts"); do echo "$line"; done)")
awk -v n="$((many - base))" -v c="$checkouts" \
  'BEGIN { printf "fsync-family calls per cash checkout (5 lines), %d in one velm-cmd, checkpoints included: mean %.2f (target <= 2 + 3 per 1000 log frames)\n", c, n / c }'

mkfifo "$work/idle.in"
sqlite3 "$database" <"$work/idle.in" >"$work/idle.out" &
idle=$!
exec 9>"$work/idle.in"
echo "SELECT 'open' FROM products LIMIT 1;" >&9  # a read: the connection then holds the file
until grep -q open "$work/idle.out"; do sleep 0.05; done
base=$(count "")
one=$(count "$line")
echo "fsync-family calls of one cash checkout beside an idle connection: $((one - base)) (start-up alone: $base) (target <= 2)"
exec 9>&-
wait "$idle"
idle=

