# A terminal below 80x25 gets a message instead of the screen, and keys typed then do
# not reach the program; at 80x25 again the screen comes back as it was.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
start_specx_with_modes
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"

tm resize-window -t main -x 70 -y 20
wait_for "specx needs a terminal of at least 80 x 25 characters;"
expect_row 1 "this one is 70 x 20. Please enlarge it."
screen_text | grep -qF "HOW MANY ELEMENTS" && fail "the program's screen shows in a small terminal"

# Typed while too small: ignored (a count of 9 would move on to the symbol prompt).
send -l "9"
send Enter
settle

tm resize-window -t main -x 80 -y 25
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
expect_row 7 "╚════════════════════════════════════════════════════════════════════════════╝"
expect_row 11 ""
screen_text | grep -qF "ENTER ELEMENTAL SYMBOLS" && fail "keys typed while too small reached the program"

# A larger terminal shows the screen at the top left.
tm resize-window -t main -x 100 -y 30
settle
expect_row 0 "╔════════════════════════════════════════════════════════════════════════════╗"
expect_row 10 "           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)"
expect_row 27 ""

# And the program goes on normally.
send -l "0"
send Enter
wait_for "ELEMENT LIST OK?"
send C-c
expect_status_and_same_modes 130
pass
