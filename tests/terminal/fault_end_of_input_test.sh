# The end of input at every console read: the symbols, the sort element, the
# eliminate entry, the removal count and symbols, the cut number, the export name and
# the question for a blank export name stop the run with "run-time error F6501:
# READ(CON)" / "- end of file" and status 1, whether the input really ends (pipe),
# Ctrl-Z starts the answer (pipe, more keys following) or Ctrl-D does (terminal, which
# is then given back as it was). At the element count the end of input leads back to
# the title instead, and only the next read ends the run. A key wait that meets the
# end of input ends the same way, and leaves an export file untouched.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
make_session_data "$SCRATCH/SPECX.DAT"
data_sha=$(sha256sum <"$SCRATCH/SPECX.DAT")
REPORT="F6501: READ(CON)"

# Sends the keys of a printf format as a terminal user types them: CR and LF are Enter.
send_keys() {
  local keys chunk="" c i
  keys=$(printf "$1"; echo .)
  keys=${keys%.}
  for ((i = 0; i < ${#keys}; i++)); do
    c=${keys:i:1}
    if [ "$c" = $'\n' ] || [ "$c" = $'\r' ]; then
      [ -n "$chunk" ] && send -l "$chunk"
      chunk=""
      send Enter
    else
      chunk+=$c
    fi
  done
  [ -n "$chunk" ] && send -l "$chunk"
  return 0
}

expect_unchanged() {
  [ "$(sha256sum <"$SCRATCH/SPECX.DAT")" = "$data_sha" ] || fail "$1: the data file changed"
  [ ! -e "$SCRATCH/out.txt" ] || fail "$1: an export file was made"
}

# name | keys up to the read | text shown at the read | keys that would go on after it
CASES=(
  "symbols|1\\n|ENTER ELEMENTAL SYMBOLS|O\\n\\rB\\033\\033"
  "sort element|1\\nO\\n\\rBSM|ENTER ELEMENT TO SORT OVER|O\\n\\033\\033"
  "eliminate entry|1\\nO\\n\\rBE|ELIMINATE FROM LIST.|\\n\\033\\033"
  "removal count|1\\nO\\n\\rBR|(≤10)|0\\n\\033\\033"
  "removal symbols|1\\nO\\n\\rBR1\\n|ENTER ELEMENTAL SYMBOLS|O\\n\\r\\033\\033"
  "cut number|1\\nO\\n\\rBC|ENTER NUMBER OF SPECIES FOR REDUCED SUBSET|2\\n\\033\\033"
  "export name|1\\nO\\n\\rBF|ENTER FILENAME FOR OUTPUT FILE|out.txt\\nA\\033\\033"
  "blank export name question|1\\nO\\n\\rBF\\n|UNIT 17?|out.txt\\nA\\033\\033"
)

for entry in "${CASES[@]}"; do
  IFS='|' read -r name keys shown rest <<<"$entry"

  # The input ends at the read.
  run_headless "$SCRATCH" "$keys"
  [ "$RUN_STATUS" -eq 1 ] || fail "$name, input ended: status $RUN_STATUS, expected 1"
  expect_report_file "$SCRATCH/errors.txt" "$REPORT" "end of file"
  grep -qF -- "$shown" "$SCRATCH/screens.txt" || fail "$name: the read was not reached"
  expect_unchanged "$name, input ended"

  # Ctrl-Z at the start of the answer, more keys behind it: they are not taken.
  run_headless "$SCRATCH" "$keys\\032$rest"
  [ "$RUN_STATUS" -eq 1 ] || fail "$name, Ctrl-Z: status $RUN_STATUS, expected 1"
  expect_report_file "$SCRATCH/errors.txt" "$REPORT" "end of file"
  grep -qF "Stop - Program terminated." "$SCRATCH/screens.txt" && fail "$name: the run went on"
  expect_unchanged "$name, Ctrl-Z"

  # Ctrl-D in the terminal.
  rm -f "$SCRATCH/errors.txt"
  start_specx_with_modes "2>errors.txt"
  wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
  send_keys "$keys"
  wait_for "$shown"
  settle
  send C-d
  expect_status_and_same_modes 1
  expect_report_file "$SCRATCH/errors.txt" "$REPORT" "end of file"
  expect_unchanged "$name, Ctrl-D"
done

# ---- The element count: back to the title, then the end ----
run_headless "$SCRATCH" '\032'
[ "$RUN_STATUS" -eq 1 ] || fail "count: status $RUN_STATUS, expected 1"
expect_report_file "$SCRATCH/errors.txt" "$REPORT" "end of file"
titles=$(grep -c "INTERACTIVE INDEX" "$SCRATCH/screens.txt")
[ "$titles" -ge 2 ] || fail "count: the end of input did not lead back to the title"
# Ctrl-Z at the count, then a whole session: it goes on from the title.
run_headless "$SCRATCH" '\0321\nO\n\rB\033\033'
[ "$RUN_STATUS" -eq 0 ] || fail "count, Ctrl-Z then a session: status $RUN_STATUS, expected 0"
[ ! -s "$SCRATCH/errors.txt" ] || fail "count, Ctrl-Z then a session: $(cat -A "$SCRATCH/errors.txt")"
grep -qF "SUBSET CONTAINS    3 SPECIES" "$SCRATCH/screens.txt" || fail "count: the session did not go on"

# In the terminal: Ctrl-D at the count draws the title again and asks again.
rm -f "$SCRATCH/errors.txt"
start_specx_with_modes "2>errors.txt"
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
send -l "12"
send BSpace
send BSpace
send C-d
wait_for_row 11 ""
wait_for_row 10 "           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)"
wait_for_row 0 "╔════════════════════════════════════════════════════════════════════════════╗"
wait_for_cursor 11 0
send C-d
settle
wait_for_cursor 11 0
send -l "1"
send Enter
wait_for "ENTER ELEMENTAL SYMBOLS"
send C-d
expect_status_and_same_modes 1
expect_report_file "$SCRATCH/errors.txt" "$REPORT" "end of file"
expect_unchanged "count, Ctrl-D"

# ---- Key waits at the end of input ----
echo "old contents" >"$SCRATCH/keep.txt"
for keys in '1\nO\n' '1\nO\n\r' '1\nO\n\rH' '1\nO\n\rB' '1\nO\n\rBS' '1\nO\n\rBD' \
  '1\nO\n\rBFkeep.txt\n' '1\nO\n\rB\033'; do
  run_headless "$SCRATCH" "$keys"
  [ "$RUN_STATUS" -eq 1 ] || fail "key wait after [$keys]: status $RUN_STATUS, expected 1"
  expect_report_file "$SCRATCH/errors.txt" "$REPORT" "end of file"
  expect_unchanged "key wait after [$keys]"
done
[ "$(cat "$SCRATCH/keep.txt")" = "old contents" ] ||
  fail "an export file opened but never written lost its contents"
pass
