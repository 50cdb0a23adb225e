#!/usr/bin/env bash
# extract --list on lists that specx itself exported after a sort and a cut, in both
# layouts: the extract holds the listed species' entries (the cryogenic liquids of the
# list in the reactant section), and the peer solves on it exactly as on the whole
# database restricted by "only" to its products.
# Usage: cea_exported_list_test.sh BUILD_DIR SHARED_DIR
source "$(dirname "${BASH_SOURCE[0]}")/peer_lib.sh"
prepare_database

# H and O, mode B, sorted by weight and reversed (lightest first), cut to 10, then
# written in layout $1 (A: SOLGASMIX, B: table) to $2.
export_list() {
  (cd "$work" && printf '2\nH\nO\n\rBSWSRC10\nF%s\n%s\x1b\x1b' "$2" "$1" |
     "$build/specx" >"$work/session-$1.log" 2>&1) ||
    { fail "the session exporting layout $1 failed"; cat "$work/session-$1.log"; }
}
export_list B TABLE.TXT
export_list A SOLGAS.TXT

# The listed codes, from the table layout's KCODE column.
tail -n +3 "$work/TABLE.TXT" | tr -d '\r' | cut -c55-58 | tr -d ' ' >"$work/listed.codes"
if [ "$(wc -l <"$work/listed.codes")" -ne 10 ]; then
  fail "the table layout does not list 10 species"
fi
if [ "$(tail -n +2 "$work/SOLGAS.TXT" | wc -l)" -ne 10 ]; then
  fail "the SOLGASMIX layout does not list 10 species"
fi
names_of_ordinals <"$work/listed.codes" | cut -d' ' -f1,2 >"$work/listed.entries"
if ! grep -q '^R ' "$work/listed.entries"; then
  fail "the list holds no entry of the reactant section, which this test needs"
fi

for layout in TABLE SOLGAS; do
  subset="$work/$layout.inp"
  if ! "$tool" extract "$work/SPECX.DAT" --source "$database" --format nasa9 \
      --list "$work/$layout.TXT" -o "$subset" 2>"$work/$layout.err"; then
    fail "$layout: extract failed: $(cat "$work/$layout.err")"; continue
  fi
  # Every entry of each listed name, products in list order, reactants after them.
  expected=$(awk 'NR == FNR { listed[$1 " " $2] = 1; next }
                  listed[$1 " " $2] { print $1 " " $2 }' "$work/listed.entries" "$work/entries.txt" |
             sort | uniq -c | sort -k2)
  got=$(entry_names "$subset" sections | cut -d' ' -f1,2 | sort | uniq -c | sort -k2)
  if [ "$expected" != "$got" ]; then
    fail "$layout: the extract's entries differ from the list's:"
    diff <(echo "$expected") <(echo "$got") || true
    continue
  fi
  if [ "$(awk '$1 == "P" && !seen[$2]++ { print $2 }' "$work/listed.entries")" != \
       "$(entry_names "$subset" | awk '!seen[$1]++')" ]; then
    fail "$layout: the product entries are not in the list's order"; continue
  fi
  solve_both "H-O-$layout" "$subset" "p(bar)=1,10, t(k)=3000,2500," \
    "  fuel= H2  moles=2.
  oxid= O2  moles=1."
done
if ! cmp -s "$work/TABLE.inp" "$work/SOLGAS.inp"; then
  fail "the two layouts of one list give different extracts"
fi
finish
