# A terminal resized during a session: below 80x25 (in either direction) the program
# shows its message and takes no keys; back at 80x25 the screen is exactly what it
# was, cursor included, half-typed answers kept, and the session goes on. A run that
# starts in a small terminal, and runs ended while the terminal is small, give the
# terminal back as they found it.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
make_session_data "$SCRATCH/SPECX.DAT"

cursor() { tm display-message -p -t main '#{cursor_y},#{cursor_x}'; }

# Shrinks the terminal to $1 x $2, checks the message, types keys that must be lost,
# and restores 80x25: the screen and cursor must be as before.
shrink_and_restore() {
  local columns=$1 rows=$2 before_screen before_cursor
  shift 2
  settle
  before_screen=$(screen_text)
  before_cursor=$(cursor)
  tm resize-window -t main -x "$columns" -y "$rows"
  if [ "$columns" -ge 60 ]; then
    wait_for_row 0 "specx needs a terminal of at least 80 x 25 characters;"
    wait_for_row 1 "this one is $columns x $rows. Please enlarge it."
  else
    # Too narrow for the first line, which wraps.
    wait_for "this one is $columns x $rows. Please enlarge it."
  fi
  screen_text | grep -qF "SPECIES" && fail "the program's screen shows in a small terminal"
  local key
  for key in "$@"; do send "$key"; done
  settle
  tm resize-window -t main -x 80 -y 25
  wait_for_screen <<<"$before_screen"
  wait_for_cursor "${before_cursor%,*}" "${before_cursor#*,}"
}

start_specx_with_modes
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
send -l "2"
send Enter
wait_for_cursor 15 0
# Half a symbol typed, then the resize: the answer goes on where it was.
send -l "a"
wait_for_row 15 "a"
shrink_and_restore 70 20 x Enter
wait_for_row 15 "a"
send -l "l"
send Enter
wait_for_cursor 15 0
send -l "o"
send Enter
wait_for "ELEMENT LIST OK?"
wait_for_row 19 "            AL   O"
send Enter
wait_for "CHOOSE"
send -l "B"
wait_for "ENTER A LETTER FROM LIST"

# The main menu, one row short; keys typed meanwhile (D would open the display).
shrink_and_restore 80 24 D Escape
wait_for_row 6 "                    │     SUBSET CONTAINS   10 SPECIES    │"

# The display, one column short.
send -l "D"
wait_for "ESC FOR MENU"
shrink_and_restore 79 25 N Escape
wait_for_row 3 "   1 AL1(CR)                           26.98        .00"

# A half-typed name at the eliminate prompt survives a resize and is then found.
send Escape
wait_for "ENTER A LETTER FROM LIST"
send -l "E"
wait_for_cursor 7 0
send -l "AL2"
wait_for_row 7 "AL2"
shrink_and_restore 40 10 O Enter
send -l "O3(CR)"
send Enter
wait_for_cursor 11 0
wait_for_row 9 "           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO"
send Enter
wait_for "SUBSET CONTAINS    9 SPECIES"
send Escape
wait_for "QUIT, OR RESTART PROGRAM?"
send Escape
expect_status_and_same_modes 0
wait_for "Stop - Program terminated."

# ---- A run that starts in a small terminal ----
tm resize-window -t main -x 60 -y 15
settle
start_specx_with_modes
wait_for_row 1 "this one is 60 x 15. Please enlarge it."
tm resize-window -t main -x 80 -y 25
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
wait_for_row 10 "           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)"
wait_for_cursor 11 0
# Ended by Ctrl-C while small again.
tm resize-window -t main -x 60 -y 15
wait_for_row 1 "this one is 60 x 15. Please enlarge it."
send C-c
tm resize-window -t main -x 80 -y 25
expect_status_and_same_modes 130

# Ended by a signal while small.
tm resize-window -t main -x 70 -y 20
settle
start_specx_with_modes
wait_for_row 1 "this one is 70 x 20. Please enlarge it."
pid=$(specx_pid)
[ -n "$pid" ] || fail "specx is not running"
kill -s TERM "$pid"
tm resize-window -t main -x 80 -y 25
expect_status_and_same_modes 143
pass
