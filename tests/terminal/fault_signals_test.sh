# Faults of the ways out by signal, each made for real: every signal whose default
# action ends the program gives the terminal back and ends with 128 + its number
# (run under sh, which, unlike an interactive bash, does not mend the terminal after
# its child), SIGXFSZ sent by another process included. A signal in the middle of an export (delivered by
# strace when the program commits the new file or reserves the space of a file
# rewritten in place) leaves no temporary file, and the target whole, old or new. A
# new export file the program created and never wrote goes at Ctrl-C, at a signal and
# at the end of the input. A file size limit (ulimit -f) makes the export's write fail
# as on a full disk. For each: the report, the status, the SHA-256 of the data file
# and of the export target, the directory's listing afterwards.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
make_session_data "$SCRATCH/SPECX.DAT"
type_line "ulimit -c 0"
DATA_SHA=$(sha256sum "$SCRATCH/SPECX.DAT" | cut -d' ' -f1)

listing() {
  (cd "$SCRATCH" && find . -maxdepth 1 ! -name 'modes-*' ! -name errors.txt ! -name keys.txt \
    -printf '%p %y %n\n' | sort
   find . -maxdepth 1 -type f ! -name 'modes-*' ! -name errors.txt ! -name keys.txt \
     -exec sha256sum {} + | sort)
}
expect_data_kept() {
  [ "$(sha256sum "$SCRATCH/SPECX.DAT" | cut -d' ' -f1)" = "$DATA_SHA" ] ||
    fail "$1: the data file changed"
}

# specx under sh in the pane; sh saves the modes right after it, before bash can
# mend anything.
start_specx_under_sh() {
  type_line "clear; stty -g > modes-before; sh -c '$SPECX $* 2>errors.txt; s=\$?; stty -g > modes-after; echo status=\$s'"
}

specx_pid_under_sh() {
  local shell_pid child
  shell_pid=$(tm display-message -p -t main '#{pane_pid}')
  for child in $(pgrep -P "$shell_pid"); do pgrep -P "$child" -x specx; done | head -n 1
}

to_main_menu() {
  search_one_element O B
  wait_for "ENTER A LETTER FROM LIST"
}

# ---- Every ending signal: the terminal given back, status 128 + n ----
for name in QUIT USR1 USR2 ALRM XCPU XFSZ VTALRM PROF PWR STKFLT RTMIN+1 TERM HUP; do
  start_specx_under_sh
  to_main_menu
  pid=$(specx_pid_under_sh)
  [ -n "$pid" ] || fail "$name: specx is not running"
  kill -s "$name" "$pid"
  expect_status_and_same_modes $((128 + $(kill -l "$name")))
  [ ! -s "$SCRATCH/errors.txt" ] || fail "$name: $(cat -A "$SCRATCH/errors.txt")"
done

# ---- A signal while an export replaces a file: no temporary file, the old file ----
have_strace=0
strace -f -o /dev/null -e trace=fsync true >/dev/null 2>&1 && have_strace=1
if [ "$have_strace" = 1 ]; then
  echo "old contents" >"$SCRATCH/out.txt"
  before=$(listing)
  (cd "$SCRATCH" && printf '1\nO\n\rBFout.txt\nA\033\033' |
    strace -f -o /dev/null -e trace=fsync -e inject=fsync:signal=TERM "$SPECX" >/dev/null 2>errors.txt)
  status=$?
  [ "$status" -eq 143 ] || fail "TERM at the commit: status $status, expected 143"
  [ "$(listing)" = "$before" ] || fail "TERM at the commit changed files:
$(diff <(echo "$before") <(listing))"

  # In the terminal, a hangup at the same moment.
  type_line "clear; stty -g > modes-before; sh -c 'strace -f -o /dev/null -e trace=fsync -e inject=fsync:signal=HUP $SPECX 2>errors.txt; s=\$?; stty -g > modes-after; echo status=\$s'"
  to_main_menu
  send -l "F"
  wait_for "ENTER FILENAME FOR OUTPUT FILE"
  send -l "out.txt"
  send Enter
  wait_for "ENTER \`A\` OR \`B\`"
  send -l "B"
  expect_status_and_same_modes 129
  [ "$(listing)" = "$before" ] || fail "HUP at the commit changed files:
$(diff <(echo "$before") <(listing))"

  # A file with two names is rewritten in place: a signal while its space is
  # reserved waits for the rewrite, so both names hold the whole new table.
  (cd "$SCRATCH" && printf '1\nO\n\rBFexpected.txt\nB\033\033' | "$SPECX" >/dev/null 2>&1) ||
    fail "the export of the expected table failed"
  ln "$SCRATCH/out.txt" "$SCRATCH/out2.txt"
  (cd "$SCRATCH" && printf '1\nO\n\rBFout.txt\nB\033\033' |
    strace -f -o /dev/null -e trace=fallocate -e inject=fallocate:signal=TERM "$SPECX" >/dev/null 2>errors.txt)
  status=$?
  [ "$status" -eq 143 ] || fail "TERM at the reservation: status $status, expected 143"
  cmp -s "$SCRATCH/out.txt" "$SCRATCH/expected.txt" ||
    fail "TERM at the reservation: out.txt is not the whole new table: $(cat -A "$SCRATCH/out.txt")"
  [ "$(stat -c %i "$SCRATCH/out.txt")" = "$(stat -c %i "$SCRATCH/out2.txt")" ] ||
    fail "TERM at the reservation: the two names no longer share the file"
  [ -z "$(cd "$SCRATCH" && find . -name '*.tmp')" ] || fail "TERM at the reservation: a temporary file stayed"
  rm -f "$SCRATCH/out.txt" "$SCRATCH/out2.txt" "$SCRATCH/expected.txt"
else
  echo "SKIP: signals in the middle of an export: strace cannot trace here" >&2
fi

# ---- A new export file never written goes at every stop before its close ----
before=$(listing)
(cd "$SCRATCH" && printf '1\nO\n\rBFnew.txt\n' | "$SPECX" >/dev/null 2>errors.txt)
status=$?
[ "$status" -eq 1 ] || fail "end of input at the layout question: status $status, expected 1"
expect_report_file "$SCRATCH/errors.txt" "F6501: READ(CON)" "end of file"
[ "$(listing)" = "$before" ] || fail "end of input at the layout question changed files:
$(diff <(echo "$before") <(listing))"

# Keys from a pipe that stays open: the program waits at the layout question.
mkfifo "$SCRATCH/keys.fifo"
(cd "$SCRATCH" && exec "$SPECX" <keys.fifo >/dev/null 2>errors.txt) &
specx_job=$!
exec 7>"$SCRATCH/keys.fifo"
printf '1\nO\n\rBFnew.txt\n' >&7
poll_until "the new export file to be created" test -e "$SCRATCH/new.txt"
sleep 0.2
kill -s TERM "$specx_job"
wait "$specx_job"
status=$?
exec 7>&-
rm -f "$SCRATCH/keys.fifo"
[ "$status" -eq 143 ] || fail "TERM at the layout question: status $status, expected 143"
[ "$(listing)" = "$before" ] || fail "TERM at the layout question changed files:
$(diff <(echo "$before") <(listing))"

start_specx_with_modes "2>errors.txt"
to_main_menu
send -l "F"
wait_for "ENTER FILENAME FOR OUTPUT FILE"
send -l "new.txt"
send Enter
wait_for "ENTER \`A\` OR \`B\`"
[ -e "$SCRATCH/new.txt" ] || fail "the new export file was not created"
send C-c
expect_status_and_same_modes 130
[ "$(listing)" = "$before" ] || fail "Ctrl-C at the layout question changed files:
$(diff <(echo "$before") <(listing))"

# ---- A file size limit during an export: a write failure like a full disk ----
echo "old contents" >"$SCRATCH/keep.txt"
for name in keep.txt new.txt; do
  before=$(listing)
  printf '1\nO\n\rBF%s\nA' "$name" >"$SCRATCH/keys.txt"
  (cd "$SCRATCH" && exec <keys.txt >/dev/null && ulimit -f 0 && exec "$SPECX") 2>&1 |
    cat >"$SCRATCH/errors.txt"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 1 ] || fail "file size limit, $name: status $status, expected 1"
  expect_report_file "$SCRATCH/errors.txt" "F6701: WRITE($name)" "disk full"
  [ "$(listing)" = "$before" ] || fail "file size limit, $name: files changed:
$(diff <(echo "$before") <(listing))"

  # Standard error through a pipe, which the limit does not reach.
  type_line "clear; stty -g > modes-before; (ulimit -f 0 && exec $SPECX) 2>&1 >/dev/tty | cat >errors.txt; echo \"status=\${PIPESTATUS[0]}\"; stty -g > modes-after"
  to_main_menu
  send -l "F"
  wait_for "ENTER FILENAME FOR OUTPUT FILE"
  send -l "$name"
  send Enter
  wait_for "ENTER \`A\` OR \`B\`"
  send -l "A"
  expect_status_and_same_modes 1
  expect_report_file "$SCRATCH/errors.txt" "F6701: WRITE($name)" "disk full"
  [ "$(listing)" = "$before" ] || fail "file size limit in the terminal, $name: files changed:
$(diff <(echo "$before") <(listing))"
done
rm -f "$SCRATCH/keep.txt"
expect_data_kept "signals"
pass
