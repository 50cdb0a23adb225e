#!/usr/bin/env bash
# Time from start to the first screen: specx under a pseudo-terminal (80x25,
# TERM=xterm-256color, LANG=C.UTF-8), from fork and exec to the first bytes of the title
# frame on the terminal; best and median of 20 runs. The data file is the NASA import
# when the database is there, else 1800 generated species.
#   bash bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail

build=$(cd "${1:?usage: startup.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-20}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
nasa=$(realpath -m "$root/../shared/data/thermo.inp")
pty_run="$build/bench/pty_run"
if [[ ! -x $pty_run || ! -x $build/specx ]]; then
  echo "startup.sh: build first: cmake --build $build --target specx specx-dat pty_run" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/specx-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT
data=()
if [[ -r $nasa && -x $build/specx-dat ]]; then
  "$build/specx-dat" import-nasa "$nasa" -o "$work/SPECX.DAT" 2>/dev/null
  echo "data: $build/specx-dat import-nasa $nasa -o DIR/SPECX.DAT"
  data=(--data "$work/SPECX.DAT")
fi
echo "command: $pty_run startup $build/specx --runs $runs ${data[*]}"
"$pty_run" startup "$build/specx" --runs "$runs" "${data[@]}"
