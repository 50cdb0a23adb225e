#!/usr/bin/env bash
# extract --format nasa9 on the NASA import, for a gas system, a system with a
# condensed oxide and one with condensed carbon: the peer compiles each extract and
# solves on it exactly as on the whole database restricted by "only" to its species.
# The extract holds the entries of the searched species, every entry of their names,
# and (mode B) the reactant entries of the listed elements.
# Usage: cea_systems_test.sh BUILD_DIR SHARED_DIR
source "$(dirname "${BASH_SOURCE[0]}")/peer_lib.sh"
prepare_database

# The entries the extract must hold: those of the searched species' table codes, with
# every entry of the same name and section, and the reactant entries made only of the
# elements (read from the database's columns 11-50 here).
expected_entries() {
  local elements=$1 codes=$2
  names_of_ordinals <"$codes" | cut -d' ' -f1,2 | sort -u >"$work/chosen.txt"
  awk -v elements="$elements" '
    /^thermo/ { header = NR + 1; next }
    !header || NR <= header { next }
    skip > 0 { skip--; next }
    /^END PRODUCTS/ { reactants = 1; next }
    /^END REACTANTS/ { exit }
    pending {
      n = substr($0, 1, 2) + 0; skip = n > 0 ? 3 * n : 1; pending = 0
      if (!reactants) next
      only = 1
      for (k = 0; k < 5; k++) {
        symbol = toupper(substr($0, 11 + 8 * k, 2)); gsub(/ /, "", symbol)
        count = substr($0, 13 + 8 * k, 6) + 0
        if (symbol != "" && count != 0 && index("," elements ",", "," symbol ",") == 0) only = 0
      }
      if (only) print "R " name
      next
    }
    { pending = 1; name = $1 }' "$database" >>"$work/chosen.txt"
  sort -u "$work/chosen.txt"
}

check_system() {
  local label=$1 elements=$2 sort_options=$3 conditions=$4 reactants=$5 condensed=$6
  local subset="$work/$label.inp"
  # shellcheck disable=SC2086  # the sort options are meant to split
  if ! "$tool" extract "$work/SPECX.DAT" --source "$database" --format nasa9 -o "$subset" \
      --elements "$elements" --mode B $sort_options 2>"$work/$label.err"; then
    fail "$label: extract failed: $(cat "$work/$label.err")"; return
  fi
  # shellcheck disable=SC2086
  "$tool" query "$work/SPECX.DAT" --elements "$elements" --mode B $sort_options --format csv |
    tail -n +2 | cut -d, -f2 >"$work/$label.codes"
  if ! diff <(expected_entries "$elements" "$work/$label.codes") \
            <(entry_names "$subset" sections | cut -d' ' -f1,2 | sort -u); then
    fail "$label: the extract does not hold the expected entries"; return
  fi
  # In list order: the product entries' names follow the query's order of codes.
  local listed
  listed=$(names_of_ordinals <"$work/$label.codes" | awk '$1 == "P" && !seen[$2]++ { print $2 }')
  if [ "$listed" != "$(entry_names "$subset" | awk '!seen[$1]++')" ]; then
    fail "$label: the product entries are not in the list's order"; return
  fi
  # Every entry line as it stands in the database.
  if ! awk 'NR == FNR { line[$0] = 1; next } !($0 in line) { print; bad = 1 } END { exit bad }' \
      <(tr -d '\r' <"$database") "$subset" >"$work/$label.foreign"; then
    fail "$label: lines not in the database: $(head -3 "$work/$label.foreign")"; return
  fi
  solve_both "$label" "$subset" "$conditions" "$reactants"
  if [ -n "$condensed" ] && ! mole_fractions "$work/$label/problem.out" |
      sed '/^PRODUCTS WHICH/q' | grep -q "^ $condensed "; then
    fail "$label: $condensed is not among the products formed"
  fi
}

check_system H-O "H,O" "" "p(bar)=1,10, t(k)=3000,2500," \
  "  fuel= H2  moles=2.
  oxid= O2  moles=1." ""
# Oxygen in excess, below the oxide's melting point: corundum with the gases (the
# peer's solver does not converge for every mixture and temperature of this system).
check_system Al-O "AL,O" "--sort weight --reverse" "p(bar)=1,10, t(k)=2200,2000," \
  "  fuel= AL(cr)  moles=2.
  oxid= O2  moles=2." "AL2O3(a)"
check_system C-H-O "C,H,O" "--sort heat" "p(bar)=1,10, t(k)=1500,1000," \
  "  fuel= CH4  moles=1.
  oxid= O2  moles=0.5" "C(gr)"
finish
