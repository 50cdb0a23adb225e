#!/usr/bin/env bash
# Peak resident memory of a whole headless session on the NASA database, and the heap
# allocations the program makes once it has started (headless, and for comparison the
# terminal front end under a pseudo-terminal).
#   bash bench/memory.sh BUILD_DIR
# The session: ten elements (C H O N CL F S AL SI B), search A, sorts by weight, heat,
# phase, oxygen, name and reversed, paging, both exports, quit.
set -euo pipefail

build=$(cd "${1:?usage: memory.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
nasa=$(realpath -m "$root/../shared/data/thermo.inp")
specx="$build/specx"
specx_dat="$build/specx-dat"
counter="$build/bench/liballoc_count.so"
pty_run="$build/bench/pty_run"

for needed in "$specx" "$specx_dat" "$counter" "$pty_run"; do
  if [[ ! -e $needed ]]; then
    echo "memory.sh: $needed is missing: cmake --build $build" >&2
    exit 2
  fi
done
if [[ ! -r $nasa ]]; then
  echo "memory.sh: skipped: the NASA database $nasa is not there"
  exit 0
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "memory.sh: /usr/bin/time is missing (Debian package: time)" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/specx-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$specx_dat" import-nasa "$nasa" -o "$work/SPECX.DAT" 2>/dev/null
keys='10\rC\rH\rO\rN\rCL\rF\rS\rAL\rSI\rB\r\rA''SWSHSPSMO\rSRSA''DNNNNN\rBPPTNP\x1b''FOUT1.TXT\rAFOUT2.TXT\rB''\x1b\x1b'
# shellcheck disable=SC2059  # the keys are a printf format on purpose
printf "$keys" >"$work/keys"

cd "$work"

# Peak resident set size.
status=0
/usr/bin/time -v -o time.txt "$specx" <keys >stdout.txt || status=$?
if [[ $status -ne 0 ]]; then
  echo "memory.sh: the session ended with status $status" >&2
  exit 1
fi
species=$(($(wc -l <OUT1.TXT) - 1))
peak_kib=$(awk -F': *' '/Maximum resident set size/ { print $2 }' time.txt)
echo "memory: a whole headless session on the NASA import, $species species listed"
echo "  data:    $specx_dat import-nasa $nasa -o DIR/SPECX.DAT"
echo "  command: cd DIR && printf '$keys' | /usr/bin/time -v $specx"
awk -v k="$peak_kib" 'BEGIN { printf "  peak resident set size: %d KiB (%.2f MiB)\n", k, k / 1024 }'

# Heap allocations after start-up (the first read of the keys).
SPECX_ALLOC_REPORT="$work/allocations.txt" LD_PRELOAD="$counter" "$specx" <keys >/dev/null
echo "  command: cd DIR && printf '$keys' | SPECX_ALLOC_REPORT=allocations.txt LD_PRELOAD=$counter $specx"
read -r total raising < <(sed -n '1s/^allocations after start-up: \([0-9]*\), raising the end: \([0-9]*\)$/\1 \2/p' allocations.txt)
echo "  heap allocations after start-up (from the first key read to the exit): $total;" \
  "$raising of them the C++ runtime's exception object that ends the run, $((total - raising)) by the program"
# The stacks of any others, resolved to functions and lines where the objects tell.
tail -n +2 allocations.txt | while read -r first rest; do
  if [[ $first =~ ^(.+)\+(0x[0-9a-f]+)$ ]]; then
    where=$(addr2line -f -C -i -p -e "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" 2>/dev/null || true)
    echo "      ${where:-$first $rest}"
  else
    echo "    $first $rest"
  fi
done

# The same count for the terminal front end, under a pseudo-terminal, with few and with
# many paging keys: what the curses library allocates on its first updates, and whether
# it grows with the keys.
for keys_count in 10 100; do
  echo "  command: $pty_run bytes $specx --keys $keys_count --count-allocations $counter"
  "$pty_run" bytes "$specx" --keys "$keys_count" --count-allocations "$counter" | tail -1 | sed 's/^/  /'
done
