# Sourced by the benches that share a filled data folder: it is made once and
# kept in the build folder, keyed by the source of its fill, since filling
# takes minutes.
#   folder=$(filled_folder <build> <name> <fill's source> <fill function>)
# calls "<fill function> <empty folder>" only when no folder of that key exists.
filled_folder() {
  local build=$1 name=$2 source=$3 fill=$4 key folder
  key=$(sha1sum "$source" | cut -c1-12)
  folder="$build/bench-data/$name-$key"
  if [ ! -d "$folder" ]; then
    rm -rf "$build/bench-data/$name"-*
    mkdir -p "$folder.tmp"
    "$fill" "$folder.tmp" >&2
    mv "$folder.tmp" "$folder"
  fi
  echo "$folder"
}
