#!/usr/bin/env bash
# specx-dat table for every species of the NASA database at the default temperatures, as
# CSV, against import-nasa of the same database: ROUNDS interleaved rounds (one of each
# per round), the median wall time of each, their ratio, and the largest peak resident
# set size (GNU time). The species are given as a list file, and again as 2,075 names on
# the command line (the shell's and the kernel's handling of them counted too).
#
#   bench/tables.sh BUILD_DIR [ROUNDS] [SHARED]   (default 21 rounds, ../shared)
# (both times include GNU time's own start, about a millisecond)
set -euo pipefail
build=$(cd "${1:?usage: tables.sh BUILD_DIR [ROUNDS] [SHARED]}" && pwd)
rounds=${2:-21}
repo=$(cd "$(dirname "$0")/.." && pwd)
database="${3:-$repo/../shared}/data/thermo.inp"
[ -f "$database" ] || { echo "no NASA database at $database"; exit 1; }
cmake --build "$build" --target specx-dat -j 8 >/dev/null
tool=$build/specx-dat
work=$(mktemp -d "${TMPDIR:-/tmp}/specx-tables-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$tool" import-nasa "$database" -o "$work/SPECX.DAT" 2>/dev/null
# Every species of the data file, by name.
"$tool" dump "$work/SPECX.DAT" | awk -F, 'NR > 1 { gsub(/"/, "", $1); print $1 }' >"$work/names"
mapfile -t names <"$work/names"
# The same species as a list in the SOLGASMIX layout, as specx exports one: a heading
# line, then each name between apostrophes.
awk -v q="'" 'BEGIN { print " (every species)" } { gsub(q, q q); print " " q $0 q }' \
  "$work/names" >"$work/list"

measure() {   # "SECONDS KIB" of one run: the wall time to the microsecond (GNU time's is
              # to the hundredth), the peak RSS from GNU time
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(tail -1 "$work/time")"
}
imports=() tables=() named_tables=() memories=() import_memories=()
for ((round = 0; round < rounds; ++round)); do
  result=$(measure "$tool" import-nasa "$database" -o "$work/out.dat")
  imports+=("${result% *}")
  import_memories+=("${result#* }")
  result=$(measure "$tool" table "$work/SPECX.DAT" --list "$work/list" --source "$database" \
    --format csv -o "$work/tables.csv")
  tables+=("${result% *}")
  memories+=("${result#* }")
  result=$(measure "$tool" table "$work/SPECX.DAT" "${names[@]}" --source "$database" \
    --format csv -o "$work/named.csv")
  named_tables+=("${result% *}")
  memories+=("${result#* }")
done
cmp -s "$work/tables.csv" "$work/named.csv" || { echo "the list and the names gave different tables"; exit 1; }
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
import_time=$(median "${imports[@]}")
table_time=$(median "${tables[@]}")
named_time=$(median "${named_tables[@]}")
echo "species: ${#names[@]}; rows: $(($(wc -l <"$work/tables.csv") - 1)); CSV: $(wc -c <"$work/tables.csv") bytes"
echo "import-nasa: $import_time s (median of $rounds)"
echo "table --format csv, every species from --list: $table_time s (median of $rounds)"
echo "the same, the 2,075 names on the command line: $named_time s"
awk -v t="$table_time" -v n="$named_time" -v i="$import_time" \
  'BEGIN { printf "table / import-nasa: %.2f (names on the command line: %.2f)\n", t / i, n / i }'
echo "import-nasa's peak RSS: $(printf '%s\n' "${import_memories[@]}" | sort -n | tail -1) KiB"
echo "table's peak RSS: $(printf '%s\n' "${memories[@]}" | sort -n | tail -1) KiB (largest of $((2 * rounds)))"
# The memory of the other formats, and of pages of many temperatures (581 rows a species),
# where fewer threads make the pages: the largest of 3 runs each.
for temperatures in default 200:6000:10; do
  for format in csv json text; do
    options=(--format "$format")
    [ "$temperatures" = default ] || options+=(--temperatures "$temperatures")
    largest=0
    for ((run = 0; run < 3; ++run)); do
      result=$(measure "$tool" table "$work/SPECX.DAT" --list "$work/list" --source "$database" \
        "${options[@]}" -o "$work/other.out")
      ((${result#* } > largest)) && largest=${result#* }
    done
    echo "peak RSS, $format at $temperatures temperatures: $largest KiB"
  done
done
