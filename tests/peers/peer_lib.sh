# Shared by the tests against the NASA equilibrium program: sourced with the build
# folder and the shared folder as $1 and $2. Skips (exit 77) with a message when the
# database or the peer is absent.
set -euo pipefail
build=$(cd "$1" && pwd)
shared=$2
database="$shared/data/thermo.inp"
peer="$build/peers/cea/source/cea"
tool="$build/specx-dat"
if [ ! -f "$database" ]; then
  echo "SKIP: no NASA database at $database"
  exit 77
fi
if [ ! -x "$peer" ]; then
  echo "SKIP: no peer program at $peer (built by the peers.build_cea test)"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/specx-peer.XXXXXX")
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The data file made from the database, and the whole database compiled once.
prepare_database() {
  "$tool" import-nasa "$database" -o "$work/SPECX.DAT" 2>"$work/import.log" ||
    { cat "$work/import.log"; exit 1; }
  mkdir -p "$work/full"
  (cd "$work/full" && "$peer" --compile-thermo "$database" >compile.log 2>&1) ||
    { echo "the peer cannot compile $database"; exit 1; }
  entry_names "$database" sections >"$work/entries.txt"
}

# The names of the product entries of a NASA 9-coefficient file (an entry: its name
# record, then a record whose columns 1-2 give the intervals, then 3 records per
# interval or 1), read here apart from the tool; one per line, in file order.
# With "sections", each line is the section (P or R), the name and the phase (G gas,
# C condensed).
entry_names() {
  awk -v sections="${2:-}" '
    /^thermo/ { header = NR + 1; next }
    !header || NR <= header { next }
    skip > 0 { skip--; next }
    /^END PRODUCTS/ { section = "R"; next }
    /^END REACTANTS/ { exit }
    pending {
      n = substr($0, 1, 2) + 0; skip = n > 0 ? 3 * n : 1; pending = 0
      if (sections != "") print (section == "R" ? "R" : "P") " " name " " (substr($0, 51, 2) + 0 == 0 ? "G" : "C")
      else if (section != "R") print name
      next
    }
    { pending = 1; name = $1 }' "$1"
}

# The entries with the given ordinals (one per line on stdin), as entries.txt gives
# them: section, name, phase.
names_of_ordinals() {
  awk 'NR == FNR { name[FNR] = $0; next } { print name[$1] }' "$work/entries.txt" -
}

# The mole fractions and the species considered, as the peer writes them.
mole_fractions() { sed -n '/^MOLE FRACTIONS/,$p' "$1"; }

# Compiles the subset file, solves the problem (the lines of its "reac" dataset and
# conditions) on it and on the whole database restricted by "only" to the subset's
# products, and compares the mole fractions.
solve_both() {
  local label=$1 subset=$2 conditions=$3 reactants=$4
  local dir="$work/$label"
  mkdir -p "$dir"
  if ! (cd "$dir" && "$peer" --compile-thermo "$subset" >compile.log 2>&1); then
    fail "$label: the peer does not compile the extract"; return
  fi
  if grep -q "ERROR" "$dir/thermo.out"; then
    fail "$label: the peer reports an error compiling the extract:"
    grep "ERROR" "$dir/thermo.out"; return
  fi
  {
    echo "problem case=$label tp $conditions"
    echo "reac"
    printf '%s\n' "$reactants"
    echo "only"
    # In the database's order: the peer takes the phases of a condensed species in
    # the order "only" names them.
    entry_names "$subset" | sort -u |
      awk 'NR == FNR { wanted[$1] = 1; next } $1 == "P" && wanted[$2] && !seen[$2]++ { print $2 }' \
        - "$work/entries.txt" | xargs -n 8 echo " "
    echo "output siunits"
    echo "end"
  } >"$dir/problem.inp"
  cp "$dir/problem.inp" "$dir/whole.inp"
  if ! (cd "$dir" && "$peer" problem >run.log 2>&1); then
    fail "$label: the peer fails on the extract"; cat "$dir/run.log"; return
  fi
  if ! (cd "$dir" && "$peer" -t "$work/full/thermo.lib" whole >whole.log 2>&1); then
    fail "$label: the peer fails on the whole database"; cat "$dir/whole.log"; return
  fi
  if ! grep -q '^MOLE FRACTIONS' "$dir/problem.out"; then
    fail "$label: no mole fractions in the peer's output"; return
  fi
  if ! diff <(mole_fractions "$dir/problem.out") <(mole_fractions "$dir/whole.out"); then
    fail "$label: the mole fractions differ from the whole database's"; return
  fi
  echo "ok: $label: $(mole_fractions "$dir/problem.out" | sed '/^PRODUCTS WHICH/q' | grep -c '^ [A-Za-z(]') species with mole fractions, the same as on the whole database"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "all passed"
}
