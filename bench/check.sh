#!/usr/bin/env bash
# `specx-dat check` against the program's own search over the same large file
# (`specx-dat query --elements XE --mode A`, which runs search_data_file and finds
# nothing) and `cat FILE`, interleaved round by round from a warm page cache; medians.
#   bash bench/check.sh BUILD_DIR [SIZE_GIB] [ROUNDS]    (defaults 1 GiB, 9 rounds)
# CHECK_PIN="taskset -c 3" runs every timed command pinned to one CPU.
# CHECK_ELEMENTS=XE,KR,AR,NE,HE,RN,F,CL,BR,I searches for those instead (none is in the file).
# CHECK_BEFORE=OTHER/specx-dat times that build's check too, in the same rounds.
set -euo pipefail

build=$(cd "${1:?usage: check.sh BUILD_DIR [SIZE_GIB] [ROUNDS]}" && pwd)
size=${2:-1}
rounds=${3:-9}
pin=${CHECK_PIN:-}
before=${CHECK_BEFORE:-}
elements=${CHECK_ELEMENTS:-XE}
dat=$build/specx-dat
for program in "$dat" "$build/bench/tool_file_run"; do
  if [[ ! -x $program ]]; then
    echo "$program not built: cmake --build $build --target specx-dat tool_file_run" >&2
    exit 2
  fi
done
if (( rounds < 9 )); then
  echo "check.sh: at least 9 rounds" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/specx-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/tool_file_run" data "$work/big.dat" "$size"
echo "specx-dat check: $("$dat" check "$work/big.dat" 2>&1 | tail -n 1)"

names=(cat search check)
if [[ -n $before ]]; then
  before=$(cd "$(dirname "$before")" && pwd)/$(basename "$before")
  names+=(before)
fi
command_of() {
  case $1 in
    cat) echo "cat big.dat" ;;
    search) echo "$dat query big.dat --elements $elements --mode A" ;;
    check) echo "$dat check big.dat" ;;
    before) echo "$before check big.dat" ;;
  esac
}

cd "$work"
declare -A times
for ((round = 0; round < rounds; round++)); do
  for name in "${names[@]}"; do
    start=$EPOCHREALTIME
    # shellcheck disable=SC2046
    $pin $(command_of "$name") >/dev/null 2>&1 || true   # check exits 1 on problems
    end=$EPOCHREALTIME
    times[$name]+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }') "
  done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "$rounds rounds interleaved${pin:+, pinned: $pin}"
for name in "${names[@]}"; do
  printf '%-8s %8s s  %s\n' "$name" "$(median "${times[$name]}")" "$(command_of "$name")"
done
awk -v c="$(median "${times[check]}")" -v s="$(median "${times[search]}")" \
  'BEGIN { printf "ratio check / search: %.2f\n", c / s }'
if [[ -n $before ]]; then
  awk -v c="$(median "${times[before]}")" -v s="$(median "${times[search]}")" \
    'BEGIN { printf "ratio before / search: %.2f\n", c / s }'
fi
