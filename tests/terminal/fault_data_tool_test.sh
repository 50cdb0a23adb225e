# specx-dat's outputs under faults, each made for real: a signal while an output is
# being made (its temporary file on disk), a file size limit (ulimit -f), an output that
# names the input by any path, and "-" for standard input and output. Each run: the
# report on standard error, the exit status, the SHA-256 of every file and the listing
# of the directory afterwards (no temporary file left, nothing half written).
set -u

BUILD_DIR=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
DAT="$BUILD_DIR/specx-dat"
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/specx-dat-faults-XXXXXX")
trap 'exec 3>&- 2>/dev/null; rm -rf "$SCRATCH"' EXIT
WORK=$SCRATCH/work
mkdir "$WORK"
cd "$WORK" || exit 1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

HEADER="name,table_code,molecular_weight,heat_of_formation,element_1,moles_1,element_2,moles_2,element_3,moles_3,element_4,moles_4,element_5,moles_5,element_6,moles_6,element_7,moles_7,element_8,moles_8,element_9,moles_9,element_10,moles_10"
printf '%s\nO2(G),1,31.998,0,O,2\nC1O2(G),2,44.009,-393.5,C,1,O,2\n' "$HEADER" >small.csv
# 5000 species: a data file of 255,000 bytes.
awk -v header="$HEADER" 'BEGIN { print header; for (i = 1; i <= 5000; ++i) printf "S%05d(G),%d,12.011,0,C,1\n", 5001 - i, i }' >big.csv
"$DAT" import-csv big.csv -o big.dat || fail "import of big.csv"
"$DAT" import-csv small.csv -o OUT.DAT || fail "import of small.csv"

# Every file with its digest (links as links).
inventory() {
  find . -printf '%p %y %l\n' | sort
  find . -type f -exec sha256sum {} + | sort
}

# Runs "$@" with standard error in err.txt; sets STATUS and REPORT.
run() {
  "$@" 2>"$SCRATCH/err.txt"
  STATUS=$?
  REPORT=$(cat "$SCRATCH/err.txt")
}

expect() {   # expect STATUS REPORT-PATTERN WHAT
  [ "$STATUS" -eq "$1" ] || fail "$3: status $STATUS, expected $1 (report: $REPORT)"
  case "$REPORT" in
    $2) ;;
    *) fail "$3: report [$REPORT], expected [$2]" ;;
  esac
}

# ---- A signal while the output is being made ----
# The input is a FIFO held open by this shell: the tool has made its temporary file
# beside OUT.DAT and waits for the rest of the input when the signal comes.
mkfifo in.fifo
# Job control: a background job of a script would otherwise start with SIGINT and SIGQUIT
# ignored, and a signal ignored at the start stays ignored.
set -m
signal_during_write() {   # COMMAND SIGNAL NUMBER [SIGNAL IGNORED AT THE START]
  local command=$1 signal=$2 number=$3 ignored=${4:-} before pid waited=0
  before=$(inventory)
  if [ -n "$ignored" ]; then
    (trap '' "$ignored"; exec "$DAT" "$command" in.fifo -o OUT.DAT 2>"$SCRATCH/err.txt") &
  else
    "$DAT" "$command" in.fifo -o OUT.DAT 2>"$SCRATCH/err.txt" &
  fi
  pid=$!
  exec 3>in.fifo
  printf '%s\nO2(G),1,31.998,0,O,2\n' "$HEADER" >&3
  while [ -z "$(find . -maxdepth 1 -name '.OUT.DAT.*.tmp' -print -quit)" ]; do
    waited=$((waited + 1))
    [ "$waited" -lt 500 ] || fail "$command: no temporary file appeared"
    sleep 0.01
  done
  if [ -n "$ignored" ]; then
    kill -s "$ignored" "$pid"
    sleep 0.1
    kill -0 "$pid" 2>/dev/null || fail "$command: SIG$ignored, ignored at the start, ended the tool"
  fi
  kill -s "$signal" "$pid"
  wait "$pid"
  STATUS=$?
  exec 3>&-
  [ "$STATUS" -eq $((128 + number)) ] || fail "$command, SIG$signal: status $STATUS, expected $((128 + number))"
  [ "$(inventory)" = "$before" ] || fail "$command, SIG$signal left files behind or changed them:
$(diff <(echo "$before") <(inventory))"
}
for entry in INT:2 TERM:15 HUP:1 QUIT:3 PIPE:13 USR1:10 USR2:12 ALRM:14 XCPU:24 XFSZ:25 VTALRM:26 PROF:27 PWR:30; do
  signal_during_write import-csv "${entry%%:*}" "${entry##*:}"
done
# A real-time signal ends the tool the same way.
signal_during_write import-csv RTMIN+2 "$(kill -l RTMIN+2)"
signal_during_write import-nasa TERM 15
# A signal ignored when the tool starts (nohup) stays ignored.
signal_during_write import-csv TERM 15 HUP
signal_during_write import-nasa INT 2

# ---- A file size limit: a failed write like a full disk, nothing left ----
limited() { (ulimit -f 50; exec "$@"); }
before=$(inventory)
run limited "$DAT" import-csv big.csv -o OUT.DAT
expect 1 "specx-dat: import-csv: OUT.DAT: File too large" "import-csv over the size limit"
[ "$(inventory)" = "$before" ] || fail "import-csv over the size limit changed files:
$(diff <(echo "$before") <(inventory))"
run limited "$DAT" import-csv big.csv -o NEW.DAT
expect 1 "specx-dat: import-csv: NEW.DAT: File too large" "import-csv of a new file over the size limit"
[ "$(inventory)" = "$before" ] || fail "a new file over the size limit was left:
$(diff <(echo "$before") <(inventory))"
run limited "$DAT" import-csv big.csv -o - >"$SCRATCH/stdout.dat"
expect 1 "specx-dat: import-csv: standard output: File too large" "import-csv -o - over the size limit"
run limited "$DAT" dump big.dat >"$SCRATCH/dump.csv"
expect 1 "specx-dat: write error on standard output" "dump over the size limit"
THERMO=${SPECX_THERMO:-$SOURCE_DIR/../shared/data/thermo.inp}
if [ -f "$THERMO" ]; then
  run limited "$DAT" import-nasa "$THERMO" -o OUT.DAT
  expect 1 "*specx-dat: import-nasa: OUT.DAT: File too large" "import-nasa over the size limit"
  [ "$(inventory)" = "$before" ] || fail "import-nasa over the size limit changed files"
else
  echo "no shared NASA database: import-nasa under a size limit not tried"
fi

# ---- An output that is the input, by any path ----
ln -s small.csv link.csv
ln small.csv hard.csv
before=$(inventory)
for command in import-csv import-nasa; do
  for output in small.csv ./small.csv "$WORK/small.csv" link.csv hard.csv /proc/self/cwd/small.csv; do
    run "$DAT" "$command" small.csv -o "$output"
    expect 1 "specx-dat: $command: $output is the input file small.csv; writing it would destroy it" "$command -o $output"
  done
  run "$DAT" "$command" link.csv -o small.csv
  expect 1 "specx-dat: $command: small.csv is the input file link.csv; writing it would destroy it" "$command link.csv -o small.csv"
  run "$DAT" "$command" small.csv -o - >>small.csv
  expect 1 "specx-dat: $command: standard output is the input file small.csv; writing it would destroy it" "$command -o - >> input"
done
run "$DAT" dump OUT.DAT >>OUT.DAT
expect 1 "specx-dat: dump: standard output is the input file OUT.DAT; writing it would destroy it" "dump >> input"
[ "$(inventory)" = "$before" ] || fail "an output over the input changed files:
$(diff <(echo "$before") <(inventory))"
rm link.csv hard.csv

# ---- A replaced output keeps its group, mode and access list ----
"$DAT" import-csv small.csv -o group.dat || fail "import of small.csv into group.dat"
printf 'old' >group.dat
chgrp users group.dat 2>/dev/null || fail "cannot give group.dat the group users"
chmod 640 group.dat
have_acl=0
if command -v setfacl >/dev/null 2>&1 && setfacl -m u:nobody:rw group.dat 2>/dev/null; then
  have_acl=1
else
  echo "SKIP: access lists: setfacl cannot set one here" >&2
fi
acl_before=$( [ $have_acl = 1 ] && getfacl -c group.dat 2>/dev/null)
mode_before=$(stat -c '%U %G %a' group.dat)
"$DAT" import-csv small.csv -o group.dat || fail "import-csv over group.dat"
cmp -s group.dat OUT.DAT || fail "group.dat was not replaced by the import"
[ "$(stat -c '%U %G %a' group.dat)" = "$mode_before" ] ||
  fail "group.dat: owner, group and mode were [$mode_before], now [$(stat -c '%U %G %a' group.dat)]"
if [ $have_acl = 1 ]; then
  [ "$(getfacl -c group.dat 2>/dev/null)" = "$acl_before" ] ||
    fail "group.dat: the access list was [$acl_before], now [$(getfacl -c group.dat 2>/dev/null)]"
fi
rm -f group.dat

# ---- "-": standard input and output ----
"$DAT" import-csv - -o - <big.csv >"$SCRATCH/piped.dat" || fail "import-csv - -o -"
cmp -s "$SCRATCH/piped.dat" big.dat || fail "import-csv - -o - differs from import-csv FILE -o FILE"
cat big.dat | "$DAT" dump - >"$SCRATCH/piped.csv" || fail "dump -"
"$DAT" dump big.dat | cmp -s - "$SCRATCH/piped.csv" || fail "dump - differs from dump FILE"
[ "$(cat big.dat | "$DAT" check -)" = "ok: 5000 species" ] || fail "check -"
head -c 100000 big.dat | "$DAT" check - >"$SCRATCH/check.txt"
STATUS=$?
[ "$STATUS" -eq 1 ] || fail "check - of a cut file: status $STATUS"
grep -q "^standard input: the file ends inside species 1961's first record, at byte 100000$" "$SCRATCH/check.txt" ||
  fail "check - of a cut file: $(cat "$SCRATCH/check.txt")"
for format in table solgasmix csv; do
  cat OUT.DAT | "$DAT" query - --elements O,C --mode B --format $format >"$SCRATCH/piped.txt" || fail "query - --format $format"
  "$DAT" query OUT.DAT --elements O,C --mode B --format $format | cmp -s - "$SCRATCH/piped.txt" ||
    fail "query - --format $format differs from query FILE"
done
if [ -f "$THERMO" ]; then
  "$DAT" import-nasa - -o - <"$THERMO" 2>/dev/null >"$SCRATCH/nasa-piped.dat" || fail "import-nasa - -o -"
  "$DAT" import-nasa "$THERMO" -o "$SCRATCH/nasa.dat" 2>/dev/null || fail "import-nasa"
  cmp -s "$SCRATCH/nasa-piped.dat" "$SCRATCH/nasa.dat" || fail "import-nasa - -o - differs"
fi
# query's output goes straight to standard output: no file is made for it.
TMPDIR=$SCRATCH/no-such-directory "$DAT" query OUT.DAT --elements O --mode A >/dev/null ||
  fail "query needs a temporary directory"

echo "PASS: $(basename "$0")"
