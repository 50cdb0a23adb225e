# Every way the program ends gives the terminal back as it was found, with the exit
# status and the end text in the shell.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane

# A failure: the end of input at a symbol read (Ctrl-D), which has no way back.
start_specx_with_modes
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
send -l "1"
send Enter
wait_for "ENTER ELEMENTAL SYMBOLS"
send C-d
expect_status_and_same_modes 1
wait_for "run-time error F6501: READ(CON)"
wait_for "- end of file"

# Ctrl-C ends the run at once, wherever it is typed.
start_specx_with_modes
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
send -l "3"
send C-c
expect_status_and_same_modes 130

# Ctrl-Z is a key (end of input at the start of an answer), never a suspend: at the
# count question it leads back to the title.
start_specx_with_modes
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
send C-z
settle
screen_text | grep -qF "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?" ||
  fail "Ctrl-Z should leave the count question on screen"
screen_text | grep -qF "Stopped" && fail "Ctrl-Z suspended the program"
send C-c
expect_status_and_same_modes 130

# Signals from outside.
for signal_and_status in TERM:143 HUP:129 INT:130; do
  signal_name=${signal_and_status%%:*}
  status=${signal_and_status##*:}
  start_specx_with_modes
  wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
  pid=$(specx_pid)
  [ -n "$pid" ] || fail "specx is not running"
  kill -s "$signal_name" "$pid"
  expect_status_and_same_modes "$status"
done

# The normal end: Esc at the quit question.
start_specx_with_modes
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
send -l "0"
send Enter
wait_for "ELEMENT LIST OK?"
send Enter
wait_for "CHOOSE"
send -l "a"
wait_for "ENTER A LETTER FROM LIST"
send Escape
wait_for "QUIT, OR RESTART PROGRAM?"
send Escape
expect_status_and_same_modes 0
wait_for "Stop - Program terminated."
pass
