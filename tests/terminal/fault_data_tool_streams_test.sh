# specx-dat's own streams and limits: every writing command run with standard input,
# output or error closed, one at a time, writes the same output file and exits as with
# all three open (no message in the file); out of memory ends a command with status 1
# and a message, the old output as it was, and so does a system that starts no thread
# (or the tables come out the same); a symbolic link to no file as the output is
# refused and stays a link; a replaced output keeps its user.* attributes and flags.
set -u

BUILD_DIR=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
DAT="$BUILD_DIR/specx-dat"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/specx-dat-streams-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH" || exit 1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

HEADER="name,table_code,molecular_weight,heat_of_formation,element_1,moles_1,element_2,moles_2,element_3,moles_3,element_4,moles_4,element_5,moles_5,element_6,moles_6,element_7,moles_7,element_8,moles_8,element_9,moles_9,element_10,moles_10"
printf '%s\nO2(G),1,31.998,0,O,2\nC1O2(G),2,44.009,-393.5,C,1,O,2\n' "$HEADER" >small.csv
# A made-up NASA database: two iron entries, then the second one 2000 times more, each
# copy skipped with a message (far more than a stream's buffer holds).
entry() {
  printf '%-18s%s\n' "$1" "Made up."
  printf ' 1 f 1/26 FE  1.00    0.00    0.00    0.00    0.00 %d   55.8450000 %14.3f\n' "$2" "$3"
  echo "    200.000   1000.0007 -2.0 -1.0  0.0  1.0  2.0  3.0  4.0  0.0         8680.104"
  echo "-3.400000000D+04 4.800000000D+02 1.100000000D+00 4.300000000D-03-6.800000000D-07"
  echo "-2.000000000D-09 1.000000000D-12                -1.000000000D+03 1.800000000D+01"
}
{
  printf '! made up\nthermo\n    200.00   1000.00   6000.00  20000.   1/1/2026\n'
  entry "Fe(a)" 1 0
  entry "Fe(c)" 3 1000
  for _ in $(seq 2000); do entry "Fe(c)" 3 1000; done
  printf 'END PRODUCTS\nEND REACTANTS\n'
} >source.txt
"$DAT" import-nasa source.txt -o in.dat 2>/dev/null || fail "import of source.txt"

# The writing commands, each writing OUT; "-" reads standard input from source.txt.
COMMANDS=(
  "import-csv small.csv -o OUT"
  "import-nasa source.txt -o OUT"
  "import-nasa - -o OUT"
  "extract in.dat --source source.txt --format nasa9 --elements FE --mode A -o OUT"
  "table in.dat --source source.txt --format csv --elements FE --mode A -o OUT"
  "plot in.dat --source source.txt --property cp --elements FE --mode A -o OUT"
)

# Runs command $1 writing $2, descriptor $3 closed (none: all open); sets STATUS.
run_closed() {
  local command=${1//OUT/$2} closed=$3
  # shellcheck disable=SC2086
  case $closed in
    none) "$DAT" $command <source.txt >/dev/null 2>/dev/null ;;
    0) "$DAT" $command <&- >/dev/null 2>/dev/null ;;
    1) "$DAT" $command <source.txt >&- 2>/dev/null ;;
    2) "$DAT" $command <source.txt >/dev/null 2>&- ;;
  esac
  STATUS=$?
}

for command in "${COMMANDS[@]}"; do
  rm -f expected.out
  run_closed "$command" expected.out none
  expected_status=$STATUS
  [ "$expected_status" -eq 0 ] || fail "$command: status $expected_status with every stream open"
  for closed in 0 1 2; do
    # Standard input closed: "-" then reads nothing.
    [ "$closed" = 0 ] && [[ "$command" == *" - "* ]] && continue
    rm -f closed.out
    before=$(ls -A | sort)
    run_closed "$command" closed.out "$closed"
    [ "$STATUS" -eq "$expected_status" ] ||
      fail "$command, descriptor $closed closed: status $STATUS, expected $expected_status"
    cmp -s expected.out closed.out ||
      fail "$command, descriptor $closed closed: the output differs from the one with every stream open"
    [ "$(ls -A | sort)" = "$(printf '%s\nclosed.out' "$before" | sort)" ] ||
      fail "$command, descriptor $closed closed: files left: $(ls -A)"
  done
done

# ---- Out of memory: a line longer than the memory the limit leaves ----
echo "old output" >old.dat
truncate -s 200M long.txt
for command in "import-nasa long.txt -o old.dat" "import-csv long.txt -o old.dat"; do
  before=$(ls -A)
  # shellcheck disable=SC2086
  report=$( (ulimit -v 150000 && exec "$DAT" $command) 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 1 ] || fail "$command out of memory: status $status, expected 1"
  [ "$report" = "specx-dat: out of memory; nothing written" ] ||
    fail "$command out of memory: report [$report]"
  [ "$(cat old.dat)" = "old output" ] || fail "$command out of memory: old.dat changed"
  [ "$(ls -A)" = "$before" ] || fail "$command out of memory: files left: $(ls -A)"
done
rm -f long.txt

# ---- No thread to be had: the address space limited, step by step, so that a thread's
# stack or heap cannot be mapped at some point: table completes the same on the threads
# it has, or ends out of memory as above; never an abort ----
"$DAT" table in.dat 'FE1(CR)A' 'FE1(CR)C' --source source.txt --format csv -o expected.csv ||
  fail "table of in.dat"
completed=0
for limit in $(seq 8000 1000 140000); do
  rm -f limited.csv
  report=$( (ulimit -v "$limit" &&
    exec "$DAT" table in.dat 'FE1(CR)A' 'FE1(CR)C' --source source.txt --format csv \
      -o limited.csv) 2>&1 >/dev/null)
  status=$?
  if [ "$status" -eq 0 ]; then
    cmp -s expected.csv limited.csv || fail "table in $limit KiB: other tables"
    completed=$((completed + 1))
  elif [ "$status" -ne 1 ] || [ "$report" != "specx-dat: out of memory; nothing written" ]; then
    fail "table in $limit KiB: status $status, report [$report]"
  fi
done
[ "$completed" -gt 0 ] || fail "table never completed under any of the limits"
rm -f expected.csv limited.csv

# ---- A symbolic link to no file as the output: refused, the link kept ----
ln -s nowhere/new.dat dangling.dat
ln -s absent.dat dangling-here.dat
for name in dangling.dat dangling-here.dat; do
  before=$(ls -A)
  report=$("$DAT" import-csv small.csv -o "$name" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "-o $name (a link to no file): status $status, expected 1"
  [ "$report" = "specx-dat: import-csv: $name: a symbolic link to no file; nothing written" ] ||
    fail "-o $name: report [$report]"
  [ -L "$name" ] && [ "$(ls -A)" = "$before" ] || fail "-o $name: files changed: $(ls -A)"
done

# ---- A replaced output keeps its user.* attributes and its nodump flag ----
cp in.dat kept.dat
if python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.origin", b"lab")' kept.dat \
  2>/dev/null; then
  "$DAT" import-csv small.csv -o kept.dat 2>/dev/null || fail "import-csv over kept.dat"
  [ "$(python3 -c 'import os, sys; print(os.getxattr(sys.argv[1], "user.origin").decode())' kept.dat)" = lab ] ||
    fail "kept.dat lost its user.origin attribute"
else
  echo "SKIP: user attributes: none can be set here" >&2
fi
if chattr +d kept.dat 2>/dev/null; then
  "$DAT" import-csv small.csv -o kept.dat 2>/dev/null || fail "import-csv over kept.dat (nodump)"
  flags=$(lsattr kept.dat | cut -d ' ' -f 1)
  [[ "$flags" == *d* ]] || fail "kept.dat lost its nodump flag: $flags"
else
  echo "SKIP: inode flags: chattr cannot set one here" >&2
fi

echo "PASS: $(basename "$0")"
