#!/usr/bin/env bash
# The data tool's commands on a large file: wall time and peak resident memory of each
# (GNU time), beside `cat FILE` and the program's own search over the same file
# (`specx-dat query` runs search_data_file as specx does). Median of ROUNDS runs.
#
#   bench/data_tool.sh [SIZE_GIB] [ROUNDS]      (default 1 GiB, 3 rounds)
#
# Builds in <repo>/build; the files go to a directory under ${TMPDIR:-/tmp}, removed at
# the end. Needs about 3 × SIZE_GIB of free space.
set -euo pipefail

size=${1:-1}
rounds=${2:-3}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
cmake --build "$build" --target specx-dat tool_file_run -j 8 >/dev/null
dat=$build/specx-dat
work=$(mktemp -d "${TMPDIR:-/tmp}/specx-dat-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/bench/tool_file_run" data "$work/big.dat" "$size"
"$build/bench/tool_file_run" csv "$work/big.csv" "$size"
ls -l "$work"

# One measured run: "SECONDS KB" of the command, its output to /dev/null.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
  tail -1 "$work/time.txt"
}

median_of() {   # label command...
  local label=$1
  shift
  local times=() memories=() result
  for ((round = 0; round < rounds; ++round)); do
    result=$(measure "$@")
    times+=("${result% *}")
    memories+=("${result#* }")
  done
  local time memory
  time=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")
  memory=$(printf '%s\n' "${memories[@]}" | sort -n | tail -1)
  printf '%-40s %8s s %8s KiB\n' "$label" "$time" "$memory"
  eval "time_$(echo "$label" | tr -c 'a-z0-9\n' '_')=$time"
}

echo
printf '%-40s %10s %12s\n' command "time" "peak RSS"
median_of "cat" cat "$work/big.dat"
median_of "search (query, no species found)" "$dat" query "$work/big.dat" --elements XE --mode A
median_of "check" "$dat" check "$work/big.dat"
median_of "dump" "$dat" dump "$work/big.dat"
median_of "query --format csv (1800 kept)" "$dat" query "$work/big.dat" --elements C,H --mode B \
  --format csv
median_of "query --format table (1800 kept)" "$dat" query "$work/big.dat" --elements C,H --mode B
median_of "import-csv (sort and merge)" "$dat" import-csv "$work/big.csv" -o "$work/out.dat"
echo
awk -v check="$time_check" -v search="$time_search__query__no_species_found_" \
  'BEGIN { printf "check / search: %.2f\n", check / search }'
