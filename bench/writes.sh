#!/usr/bin/env bash
# write(2) calls that specx makes to the terminal, per key, in the paging run of
# `pty_run bytes` (80 paging keys after 8 keys that reach the display, 3 that leave).
#   bash bench/writes.sh BUILD_DIR [KEYS]
set -euo pipefail
build=$(cd "${1:?usage: writes.sh BUILD_DIR [KEYS]}" && pwd)
keys=${2:-80}
command -v strace >/dev/null || { echo "writes.sh: needs strace" >&2; exit 2; }
trace=$(mktemp "${TMPDIR:-/tmp}/specx-writes-XXXXXX")
trap 'rm -f "$trace"' EXIT
strace -f -qq -e trace=write,writev -o "$trace" "$build/bench/pty_run" bytes "$build/specx" \
  --keys "$keys" >/dev/null
# The specx under the terminal is the process that writes escapes on descriptor 1 (the
# first one, headless, gives pty_run the screens); pty_run writes the keys to the master.
pid=$(awk '$2 ~ /^write\(1,$/ && $3 ~ /^"\\33/ { print $1; exit }' "$trace")
writes=$(awk -v pid="$pid" '$1 == pid && $2 ~ /^(write|writev)\(1,/' "$trace" | wc -l)
total=$((keys + 11))
# The most writes after one key, leaving out the start (curses' own setup before the
# first key) and the end (curses' endwin and the end texts after the last): each key
# gives at most one presented screen.
most=$(awk -v pid="$pid" '
  $1 != pid && /, 1\) += 1$/ { if (started && n > most) most = n; started = 1; n = 0; next }
  $1 == pid && $2 ~ /^(write|writev)\(1,/ { ++n }
  END { print most + 0 }' "$trace")
echo "specx under pty_run bytes --keys $keys: $writes writes to the terminal for $total keys" \
  "(start-up and exit included): $(awk -v w="$writes" -v k="$total" 'BEGIN { printf "%.2f", w / k }') a key"
echo "most writes after one key (from the first key to the last): $most"
echo "command: strace -f -e trace=write,writev $build/bench/pty_run bytes $build/specx --keys $keys"
