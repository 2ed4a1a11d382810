#!/bin/sh
# Turns a build into a release for the self-updater:
#   <out>/velm-<version>-<platform>          the package: the new executable
#   <out>/velm-<version>-<platform>.minisig  its minisign signature; the trusted
#                                            comment names "version:<version>"
#   <out>/releases/latest.json               the release manifest (docs/updates.md)
#
# usage: tools/make-release.sh -e EXECUTABLE -v VERSION -k SECRET_KEY -u BASE_URL -o OUT_DIR
#                              [-n NOTES] [-d DATE] [-l LEVEL] [--legacy]
# BASE_URL is where OUT_DIR will be served (https://host/path, no trailing
# slash). The secret key must have no password (minisign -G -W), or minisign
# asks for it. --legacy signs the file itself instead of its BLAKE2b hash.
set -eu

executable= version= key= base_url= out= notes= date= level= legacy=
while [ $# -gt 0 ]; do
  case "$1" in
    -e) executable=$2; shift 2 ;;
    -v) version=$2; shift 2 ;;
    -k) key=$2; shift 2 ;;
    -u) base_url=$2; shift 2 ;;
    -o) out=$2; shift 2 ;;
    -n) notes=$2; shift 2 ;;
    -d) date=$2; shift 2 ;;
    -l) level=$2; shift 2 ;;
    --legacy) legacy=-l; shift ;;
    *) echo "make-release: unknown argument $1" >&2; exit 2 ;;
  esac
done
for required in executable version key base_url out; do
  eval "value=\$$required"
  [ -n "$value" ] || { echo "make-release: missing $required" >&2; exit 2; }
done
case "$base_url" in https://*) ;; *) echo "make-release: the base URL must be https" >&2; exit 2 ;; esac
command -v minisign >/dev/null || { echo "make-release: minisign is not installed" >&2; exit 2; }

platform="linux-$(uname -m)"
name="velm-$version-$platform"
mkdir -p "$out/releases"
cp "$executable" "$out/$name"
chmod 0755 "$out/$name"
[ -n "$date" ] || date=$(date -u +%Y-%m-%dT%H:%M:%SZ)

# The trusted comment is covered by the global signature: the updater
# installs the package only as the version named here.
trusted=$(printf 'timestamp:%s\tfile:%s\tversion:%s' "$(date +%s)" "$name" "$version")
minisign -S $legacy -s "$key" -m "$out/$name" -x "$out/$name.minisig" -t "$trusted" -c "signature of $name" >/dev/null

# JSON text of a shell string: backslashes, quotes, tabs and line feeds
# escaped; other control characters are refused.
json_text() {
  if printf '%s' "$1" | LC_ALL=C grep -q '[[:cntrl:]]' && printf '%s' "$1" | LC_ALL=C tr -d '\t\n' | LC_ALL=C grep -q '[[:cntrl:]]'; then
    echo "make-release: control characters in \"$1\"" >&2; exit 2
  fi
  printf '"%s"' "$(printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' -e 's/	/\\t/g' | awk 'NR > 1 { printf "\\n" } { printf "%s", $0 }')"
}

size=$(wc -c < "$out/$name" | tr -d ' ')
signature=$(base64 -w0 "$out/$name.minisig")
{
  printf '{\n'
  printf '  "version": %s,\n' "$(json_text "$version")"
  printf '  "date": %s,\n' "$(json_text "$date")"
  printf '  "notes": %s,\n' "$(json_text "$notes")"
  [ -z "$level" ] || printf '  "level": %s,\n' "$(json_text "$level")"
  printf '  "platforms": {\n'
  printf '    "%s": {\n' "$platform"
  printf '      "url": %s,\n' "$(json_text "$base_url/$name")"
  printf '      "size": %s,\n' "$size"
  printf '      "signature": "%s"\n' "$signature"
  printf '    }\n  }\n}\n'
} > "$out/releases/latest.json"
echo "$out/releases/latest.json"
