# Where the locale cannot show Unicode (LANG=C), the screen uses plain ASCII stand-ins.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane LANG=C LC_ALL=C
start_specx_with_modes
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"

expect_row 0 "+============================================================================+"
expect_row 1 "|               ######  ######   #######   ######  ##   ##                   |"
expect_row 2 "|              ##       ##   ##  ##       ##        ## ##  INTERACTIVE INDEX |"
expect_row 6 "|              ######   ##       #######   ######  ##   ##                   |"
expect_row 7 "+============================================================================+"
expect_row 10 "           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (< 10)"

send -l "0"
send Enter
wait_for "ELEMENT LIST OK?"
expect_row 21 "           ELEMENT LIST OK? (<--+ = OK)"
send C-c
expect_status_and_same_modes 130
pass
