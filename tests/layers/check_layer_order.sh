#!/usr/bin/env bash
# Checks that every #include of the program's sources points down the layer order:
#   pc  <  term, screen, recio  <  data  <  sort, export, run  <  dialogue  <  main.cpp
# A folder may include the headers of its own layer and of lower layers only (the front
# ends stop a run through the record I/O, their neighbour). The data tool sits on the
# program's modules below the dialogue.
# Usage: check_layer_order.sh SOURCE_ROOT; prints each violation, exits 1 if any.
set -euo pipefail
root=$1

declare -A rank=([pc]=0 [term]=1 [screen]=1 [recio]=1 [data]=2 [sort]=3 [export]=3 [run]=3
                 [dialogue]=4 [main]=5 [specx-dat]=4)

layer_of() {  # the layer folder of a source file, relative to the root
  case $1 in
    src/main.cpp) echo main ;;
    src/*/*) local rest=${1#src/}; echo "${rest%%/*}" ;;
    tools/specx-dat/*) echo specx-dat ;;
    *) echo "" ;;
  esac
}

violations=0
while IFS= read -r file; do
  relative=${file#"$root"/}
  from=$(layer_of "$relative")
  [[ -n $from ]] || continue
  while IFS= read -r included; do
    to=${included%%/*}
    [[ -n ${rank[$to]+set} ]] || continue
    [[ $to == "$from" ]] && continue
    if [[ $from == specx-dat && $to == dialogue ]] || (( rank[$to] > rank[$from] )); then
      echo "$relative: includes $included, which is not below $from in the layer order"
      violations=$((violations + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$root/src" "$root/tools" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if (( violations > 0 )); then
  echo "$violations include(s) against the layer order"
  exit 1
fi
echo "layer order kept"
