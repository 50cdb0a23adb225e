# Headless runs: keys from a pipe, screens as text with --screens, the end texts and
# exit statuses; --help and --version.
set -u
BUILD_DIR=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
SPECX_BINARY="$BUILD_DIR/specx"
# A run that never ends must neither hang the test nor fill the disk with screens.
run_specx() { timeout 60 "$SPECX_BINARY" "$@"; }
ulimit -f 65536
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/specx-pipe-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH"
if [ -f "$BUILD_DIR/data/SPECX.DAT" ]; then
  cp "$BUILD_DIR/data/SPECX.DAT" SPECX.DAT
else
  printf '\x4b\x82' >SPECX.DAT
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A session up to the main menu, then the end of the input: the title screen comes
# first, every screen is 25 lines, and the run ends with the report and status 1.
printf '2\nal\nO\n\rB' | run_specx --screens >screens.txt 2>errors.txt
status=$?
[ $status -eq 1 ] || fail "status $status after the end of input, expected 1"
head -n 25 screens.txt >first.txt
diff -u - first.txt <<'SCREEN' || fail "the first screen is not the title"
╔════════════════════════════════════════════════════════════════════════════╗
║               ▓▓▓▓▓▓  ▓▓▓▓▓▓   ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
║              ▓▓       ▓▓   ▓▓  ▓▓       ▓▓        ▓▓ ▓▓  INTERACTIVE INDEX ║
║               ▓▓▓▓▓   ▓▓▓▓▓▓   ▓▓▓▓▓    ▓▓         ▓▓▓     FOR THE KAPRA   ║
║                   ▓▓  ▓▓       ▓▓       ▓▓         ▓▓▓     THERMOCHEMICAL  ║
║                   ▓▓  ▓▓       ▓▓       ▓▓        ▓▓ ▓▓   TABLES (3RD. ED) ║
║              ▓▓▓▓▓▓   ▓▓       ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
╚════════════════════════════════════════════════════════════════════════════╝


           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)














SCREEN
lines=$(wc -l <screens.txt)
[ $((lines % 25)) -eq 0 ] || fail "the screens are not whole 25-line pages ($lines lines)"
grep -qF "            AL   O" screens.txt || fail "the element list is not shown"
grep -qF "ENTER A LETTER FROM LIST" screens.txt || fail "the main menu was not reached"
printf '\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n' | cmp -s - errors.txt ||
  fail "unexpected standard error: $(cat -A errors.txt)"

# Without --screens nothing but the end texts is written; CR LF line ends work too.
printf '0\r\n\r\na\x1b\x1b' | run_specx >out.txt 2>errors.txt
status=$?
[ $status -eq 0 ] || fail "status $status after Esc at the quit question, expected 0"
printf 'Stop - Program terminated.\r\n' | cmp -s - out.txt ||
  fail "unexpected standard output: $(cat -A out.txt)"
[ ! -s errors.txt ] || fail "unexpected standard error: $(cat errors.txt)"

# The last screen, written at the end, shows the stop.
printf '0\n\na\x1b\x1b' | run_specx --screens >screens.txt 2>/dev/null
tail -n 27 screens.txt | grep -qF "Stop - Program terminated." ||
  fail "the last screen does not show the stop"

# No input at all: the title is still drawn, then the end of input.
run_specx --screens </dev/null >screens.txt 2>errors.txt
status=$?
[ $status -eq 1 ] || fail "status $status with no input, expected 1"
grep -qF "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?" screens.txt ||
  fail "no title without input"

# Help and version answer at once, whatever the input.
run_specx --help </dev/null >help.txt || fail "--help failed"
grep -q "^Usage: specx" help.txt || fail "--help shows no usage"
grep -q "Exit status" help.txt || fail "--help does not list the exit statuses"
version=$(run_specx --version </dev/null) || fail "--version failed"
[[ "$version" =~ ^specx\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$version'"

echo "PASS: $(basename "$0")"
