#!/usr/bin/env bash
# The program's element search and removal scan over a large valid data file, timed as
# whole runs of specx, against reading the same file with cat and with a plain 256 KiB
# read() loop. All from a warm page cache, interleaved round by round, medians.
#   bash bench/scan.sh BUILD_DIR [SIZE_GIB] [ROUNDS]     (defaults 1 GiB, 9 rounds)
# SCAN_PIN="taskset -c 3" runs every timed command pinned to one CPU; SCAN_CHECK=0
# leaves out the check of the generated file with specx-dat; SCAN_PIECE_BYTES sets the
# size of the writes that make the file (default 1 MiB).
set -euo pipefail

build=$(cd "${1:?usage: scan.sh BUILD_DIR [SIZE_GIB] [ROUNDS]}" && pwd)
size=${2:-1}
rounds=${3:-9}
pin=${SCAN_PIN:-}
run="$build/bench/scan_run"
specx="$build/specx"
for program in "$run" "$specx" "$build/specx-dat"; do
  if [[ ! -x $program ]]; then
    echo "$program not built: cmake --build $build --target scan_run specx specx-dat" >&2
    exit 2
  fi
done
if (( rounds < 9 )); then
  echo "scan.sh: at least 9 rounds" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/specx-scan-XXXXXX")
trap 'rm -rf "$work"' EXIT
file="$work/SPECX.DAT"
"$run" generate "$file" "$size" "${SCAN_PIECE_BYTES:-1048576}"
if [[ ${SCAN_CHECK:-1} != 0 ]]; then
  echo "specx-dat check: $("$build/specx-dat" check "$file" 2>&1 | tail -n 1)"
fi

# The keys of each run (bash: printf under sh has no \x1b). Headless specx takes LF as
# Enter; the search for XE fills the table, whose notice takes a key.
esc=$'\x1b'
ten=$'10\nXE\nH\nO\nC\nN\nCL\nF\nS\nAL\nSI\n\r'
printf '%s' $'1\nXE\n\rA'" $esc$esc" >"$work/keys-a1"
printf '%s' "${ten}A $esc$esc" >"$work/keys-a10"
printf '%s' "${ten}B $esc$esc" >"$work/keys-b10"
printf '%s' $'1\nRN\n\rA'"$esc$esc" >"$work/keys-rn"
printf '%s' $'1\nRN\n\rAR1\nH\n\r'"$esc$esc" >"$work/keys-rn-removal"
: >"$work/keys-none"   # the input ends at the first question: start-up and exit only

# name | command (run in $work, standard output and error discarded)
names=(cat read specx-A-1 specx-A-10 specx-B-10 specx-start specx-RN specx-RN-removal)
command_of() {
  case $1 in
    cat) echo "cat SPECX.DAT" ;;
    read) echo "$run read SPECX.DAT" ;;
    specx-A-1) echo "$specx <keys-a1" ;;
    specx-A-10) echo "$specx <keys-a10" ;;
    specx-B-10) echo "$specx <keys-b10" ;;
    specx-start) echo "$specx <keys-none" ;;
    specx-RN) echo "$specx <keys-rn" ;;
    specx-RN-removal) echo "$specx <keys-rn-removal" ;;
  esac
}

# One run of a named command.
run_named() {
  case $1 in
    cat) $pin cat SPECX.DAT ;;
    read) $pin "$run" read SPECX.DAT ;;
    specx-A-1) $pin "$specx" <keys-a1 ;;
    specx-A-10) $pin "$specx" <keys-a10 ;;
    specx-B-10) $pin "$specx" <keys-b10 ;;
    specx-start) $pin "$specx" <keys-none || [[ $? == 1 ]] ;;   # the input ended: status 1
    specx-RN) $pin "$specx" <keys-rn ;;
    specx-RN-removal) $pin "$specx" <keys-rn-removal ;;
  esac
}

# Seconds of one run.
time_once() {
  local start end
  start=$EPOCHREALTIME
  run_named "$1" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cd "$work"
# Every run must end normally: a run that fails times nothing.
for name in "${names[@]}"; do
  if ! run_named "$name" >/dev/null 2>"$work/errors"; then
    echo "scan.sh: $name did not end normally: $(cat "$work/errors")" >&2
    exit 1
  fi
done
cat SPECX.DAT >/dev/null   # warm the page cache; nothing is dropped from it

declare -A times
for ((round = 1; round <= rounds; ++round)); do
  for name in "${names[@]}"; do
    times[$name]+="$(time_once "$name") "
  done
done
declare -A medians
for name in "${names[@]}"; do
  medians[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo "file: $(stat -c %s "$file") bytes, $rounds rounds interleaved${pin:+, pinned: $pin}"
printf '%-17s %9s  %s\n' "run" "median s" "command (in the file's directory)"
for name in "${names[@]}"; do
  printf '%-17s %9.4f  %s\n' "$name" "${medians[$name]}" "$(command_of "$name")"
done
echo "ratio search, 1 element (A XE) / cat:        $(ratio "${medians[specx-A-1]}" "${medians[cat]}")"
echo "ratio search, 10 elements (A) / cat:         $(ratio "${medians[specx-A-10]}" "${medians[cat]}")"
echo "ratio search, 10 elements (B) / cat:         $(ratio "${medians[specx-B-10]}" "${medians[cat]}")"
echo "ratio search, 1 element (A XE) / read loop:  $(ratio "${medians[specx-A-1]}" "${medians[read]}")"
echo "ratio read loop / cat:                       $(ratio "${medians[read]}" "${medians[cat]}")"
removal=$(awk -v r="${medians[specx-RN-removal]}" -v s="${medians[specx-RN]}" 'BEGIN { print r - s }')
search=$(awk -v s="${medians[specx-RN]}" -v e="${medians[specx-start]}" 'BEGIN { print s - e }')
echo "removal scan (RN-removal - RN) / search (RN - start): $(ratio "$removal" "$search")"
$pin "$run" removal SPECX.DAT "$rounds"
