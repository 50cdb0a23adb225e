#!/usr/bin/env bash
# The element search over a large data file against reading the same file with cat,
# both from a warm page cache.
#   bash bench/scan.sh BUILD_DIR [SIZE_GIB]     (default 1 GiB)
set -euo pipefail

build=${1:?usage: scan.sh BUILD_DIR [SIZE_GIB]}
size=${2:-1}
run="$build/bench/scan_run"
if [[ ! -x $run ]]; then
  echo "scan_run not built: cmake --build $build --target scan_run" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/specx-scan-XXXXXX")
trap 'rm -rf "$work"' EXIT
file="$work/SPECX.DAT"

"$run" generate "$file" "$size"

# Best wall time of three runs of a command, in seconds.
best_of_3() {
  local best="" start end seconds
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    seconds=$(awk -v t=$((end - start)) 'BEGIN { printf "%.3f", t / 1e9 }')
    if [[ -z $best ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$seconds
    fi
  done
  echo "$best"
}

cat_file() { cat "$file"; }

cat "$file" >/dev/null   # warm the page cache once; nothing is dropped from it

scan_command=("$run" scan "$file" A XE)
"${scan_command[@]}"
cat_seconds=$(best_of_3 cat_file)
scan_seconds=$(best_of_3 "${scan_command[@]}")
ratio=$(awk -v s="$scan_seconds" -v c="$cat_seconds" 'BEGIN { printf "%.2f", s / c }')

echo "file:  $(stat -c %s "$file") bytes"
echo "cat:   $cat_seconds s   (cat $file >/dev/null, best of 3)"
echo "scan:  $scan_seconds s   (${scan_command[*]} >/dev/null, best of 3)"
echo "ratio scan/cat: $ratio"
