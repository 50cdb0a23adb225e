# Signals from outside, at different screens of a session: those that end the program
# (QUIT, USR1, USR2, ALRM, ABRT, SEGV) leave the terminal as it was found, with the
# status of a death by that signal; PIPE ends nothing; a stop (TSTP) gives the
# terminal back while the program is stopped, and "fg" brings the same screen back,
# the session going on to its normal end.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
make_session_data "$SCRATCH/SPECX.DAT"
type_line "ulimit -c 0"   # no core files from ABRT and SEGV

signal_number() { kill -l "$1"; }

# Brings a fresh run to screen $1: count (the count question), symbol (half a symbol
# typed), menu (the main menu) or display (the list display).
run_to() {
  start_specx_with_modes
  wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
  [ "$1" = count ] && return 0
  send -l "1"
  send Enter
  wait_for_cursor 15 0
  send -l "a"
  wait_for_row 15 "a"
  [ "$1" = symbol ] && return 0
  send -l "l"
  send Enter
  wait_for "ELEMENT LIST OK?"
  send Enter
  wait_for "CHOOSE"
  send -l "B"
  wait_for "ENTER A LETTER FROM LIST"
  [ "$1" = menu ] && return 0
  send -l "D"
  wait_for "ESC FOR MENU"
}

screens=(count symbol menu display)
index=0
for name in QUIT USR1 USR2 ALRM ABRT SEGV; do
  run_to "${screens[index % 4]}"
  index=$((index + 1))
  pid=$(specx_pid)
  [ -n "$pid" ] || fail "specx is not running"
  kill -s "$name" "$pid"
  expect_status_and_same_modes $((128 + $(signal_number "$name")))
done

# PIPE is no reason to end: the session goes on.
run_to menu
before=$(screen_text)
kill -s PIPE "$(specx_pid)"
settle
[ -n "$(specx_pid)" ] || fail "SIGPIPE ended the program"
wait_for_screen <<<"$before"
send -l "D"
wait_for "ESC FOR MENU"
send Escape
wait_for "ENTER A LETTER FROM LIST"
send Escape
wait_for "QUIT, OR RESTART PROGRAM?"
send Escape
expect_status_and_same_modes 0

# A stop and "fg".
type_line "clear; stty -g > modes-before; $SPECX; echo \"status=\$?\"; stty -g > modes-after"
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
send -l "1"
send Enter
wait_for_cursor 15 0
send -l "A"
wait_for_row 15 "A"
settle
before=$(screen_text)
kill -s TSTP "$(specx_pid)"
wait_for "Stopped"
type_line "stty -g > modes-stopped; echo stopped-modes-saved"
wait_for "stopped-modes-saved"
cmp -s "$SCRATCH/modes-before" "$SCRATCH/modes-stopped" ||
  fail "the terminal modes of a stopped run are not the shell's:
  before  $(cat "$SCRATCH/modes-before")
  stopped $(cat "$SCRATCH/modes-stopped")"
type_line "fg"
wait_for_screen <<<"$before"
wait_for_cursor 15 1
send -l "L"
send Enter
wait_for_row 19 "            AL"
send Enter
wait_for "CHOOSE"
send -l "b"
wait_for "SUBSET CONTAINS    3 SPECIES"
send Escape
wait_for "QUIT, OR RESTART PROGRAM?"
send Escape
# The job that "fg" resumed is alone now: its end gives the prompt back.
wait_for "Stop - Program terminated."
type_line "stty -g > modes-after-fg; echo resumed-modes-saved"
wait_for "resumed-modes-saved"
cmp -s "$SCRATCH/modes-before" "$SCRATCH/modes-after-fg" ||
  fail "the terminal modes after the resumed run are not the shell's"
pass
