# The title screen as a real terminal shows it, and the keys as the program gets them.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
start_specx_with_modes
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"

expect_row 0 "╔════════════════════════════════════════════════════════════════════════════╗"
expect_row 1 "║               ▓▓▓▓▓▓  ▓▓▓▓▓▓   ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║"
expect_row 2 "║              ▓▓       ▓▓   ▓▓  ▓▓       ▓▓        ▓▓ ▓▓  INTERACTIVE INDEX ║"
expect_row 3 "║               ▓▓▓▓▓   ▓▓▓▓▓▓   ▓▓▓▓▓    ▓▓         ▓▓▓     FOR THE KAPRA   ║"
expect_row 4 "║                   ▓▓  ▓▓       ▓▓       ▓▓         ▓▓▓     THERMOCHEMICAL  ║"
expect_row 5 "║                   ▓▓  ▓▓       ▓▓       ▓▓        ▓▓ ▓▓   TABLES (3RD. ED) ║"
expect_row 6 "║              ▓▓▓▓▓▓   ▓▓       ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║"
expect_row 7 "╚════════════════════════════════════════════════════════════════════════════╝"
expect_row 8 ""
expect_row 9 ""
expect_row 10 "           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)"
[ "$(tm display-message -p -t main '#{cursor_y},#{cursor_x}')" = "11,0" ] ||
  fail "the cursor should wait at row 11, column 0"

# The count and two symbols typed in lower case; Backspace corrects.
send -l "2"
send Enter
wait_for "ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN"
send -l "alx"
send BSpace
send Enter
send -l "o"
send Enter
wait_for "ELEMENT LIST OK?"
expect_row 17 "           ELEMENT LIST"
expect_row 19 "            AL   O"
expect_row 21 "           ELEMENT LIST OK? (◄──┘ = OK)"

# Enter confirms. At the search choice, cursor and function keys are no answer: the
# choice stays (an arrow taken as Esc and letters would answer it).
send Enter
wait_for "CHOOSE \`A\` OR \`B\` (\`H\` FOR HELP)"
send Up
send Down
send F1
send F10
send Home
settle
expect_row 6 "           CHOOSE \`A\` OR \`B\` (\`H\` FOR HELP)"
expect_row 7 ""

# Lower-case h shows the help; Esc is a key, and ends it.
send -l "h"
wait_for "HIT ANY KEY TO CONTINUE"
send Escape
wait_for "CHOOSE \`A\` OR \`B\` (\`H\` FOR HELP)"
expect_row 2 "           A: CREATE SUBSET OF ALL SPECIES CONTAINING ELEMENTS FROM LIST"

# b searches. With species found, arrows and function keys are ignored at the menus
# and Esc leads back; with an empty list every key at the main menu is the way out.
send -l "b"
wait_for "ENTER A LETTER FROM LIST"
if screen_text | grep -q "SUBSET CONTAINS    0 SPECIES"; then
  send Up
else
  send Up
  send Right
  settle
  screen_text | grep -qF "MAIN MENU" || fail "an arrow key left the main menu"
  send -l "s"
  wait_for "SORTING OPTIONS"
  send F5
  settle
  screen_text | grep -qF "SORTING OPTIONS" || fail "a function key left the sorting options"
  send Escape
  wait_for "MAIN MENU"
  send Escape
fi
wait_for "QUIT, OR RESTART PROGRAM? (ESC = \`QUIT\`)"
send Escape
expect_status_and_same_modes 0
wait_for "Stop - Program terminated."
pass
