# Editing the list in a real terminal: eliminate by sequence number and by name (the
# not-found message with and without "(USE CAPS ONLY)", the bell, the screen scrolling
# under the prompts), the re-sort that keeps a reversed weight order, the removal of
# elements that the search did not list (with its element dialogue, rejected once
# with Esc), the cut, typed answers beyond ASCII and longer than a row, and the empty
# list whose every key leads to the quit question.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
make_session_data "$SCRATCH/SPECX.DAT"
data_before=$(sha256sum <"$SCRATCH/SPECX.DAT")
start_output_log


# A display page: the species rows given as arguments, blank rows up to 20.
display_page() {
  local shown=0 row
  echo ""
  echo "     SPECIES                          MOL. WT.  HF (298)"
  echo ""
  for row in "$@"; do echo "$row"; shown=$((shown + 1)); done
  while [ $shown -lt 20 ]; do echo ""; shown=$((shown + 1)); done
  echo ""
  echo "    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU"
}

start_specx_with_modes
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
send -l "2"
send Enter
wait_for_cursor 15 0
send -l "AL"
send Enter
wait_for_cursor 15 0
send -l "O"
send Enter
wait_for "ELEMENT LIST OK?"
send Enter
wait_for "CHOOSE"
send -l "A"
wait_for_screen < <(main_menu_screen after-write "  20")

# Heaviest last: sorted by weight, then reversed.
send -l "S"
wait_for "SORTING OPTIONS"
send -l "W"
wait_for_screen < <(main_menu_screen after-write "  20")
send -l "S"
wait_for "SORTING OPTIONS"
send -l "R"
wait_for_screen < <(main_menu_screen after-write "  20")
send -l "D"
wait_for_screen < <(display_page \
  "   1 O1(G)                             16.00     249.17" \
  "   2 H1O1(G)                           17.01      39.35" \
  "   3 H2O1(G)                           18.02    -241.83" \
  "   4 H2O1(L)                           18.02    -285.83" \
  "   5 AL1(G)                            26.98     330.00" \
  "   6 AL1(L)                            26.98      10.56" \
  "   7 AL1(CR)                           26.98        .00" \
  "   8 AL1H1(G)                          27.99     259.20" \
  "   9 O2(G)                             32.00        .00" \
  "  10 H1O2(G)                           33.01      12.02" \
  "  11 AL1O1(G)                          42.98      66.94" \
  "  12 O3(G)                             48.00     142.67" \
  "  13 CL1O1(G)                          51.45     101.22" \
  "  14 AL1O2(G)                          58.98     -86.19" \
  "  15 AL1H1O2(CR)                       59.99    -996.00" \
  "  16 AL1CL1(G)                         62.43     -51.46" \
  "  17 AL1LI1O2(CR)                      65.92   -1188.70" \
  "  18 AL2O3(CR)                        101.96   -1675.70" \
  "  19 AL2O3(L)                         101.96   -1620.57" \
  "  20 AL1CL3(CR)                       133.34    -705.63")
send Escape
wait_for_screen < <(main_menu_screen after-write "  20")

# ---- Eliminate ----
send -l "E"
wait_for_screen <<'ROWS'




           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
ROWS
wait_for_cursor 7 0
send -l "3"
send Enter
wait_for_cursor 11 0
send -l "5"
send Enter
wait_for_cursor 15 0
settle
bells=$(bell_count)
send -l "al2o3(cr)"
send Enter
wait_for_screen <<'ROWS'




           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)

3

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
5

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
al2o3(cr)

           SPECIES NOT FOUND IN SUBSET !! (USE CAPS ONLY)

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
ROWS
wait_for_cursor 21 0
wait_for_bell_count $((bells + 1))
# A leading blank: not found, and no hint about capitals. Every text written from
# row 23 or below scrolls the screen first (an indented line is two texts), so the
# prompts now end on row 22.
send -l " AL2O3(CR)"
send Enter
wait_for_screen <<'ROWS'
           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)

3

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
5

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
al2o3(cr)

           SPECIES NOT FOUND IN SUBSET !! (USE CAPS ONLY)

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
 AL2O3(CR)

           SPECIES NOT FOUND IN SUBSET !!

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
ROWS
wait_for_cursor 23 0
wait_for_bell_count $((bells + 2))
# The name in capitals is found, and so is a number given a second time: no message,
# no bell. Each answer, typed on row 23, then scrolls up to row 19, with the prompts
# on rows 21 and 22 below it.
for answer in "AL2O3(CR)" "5"; do
  send -l "$answer"
  wait_for_row 23 "$answer"
  send Enter
  wait_for_row 23 ""
  wait_for_row 22 "           ELIMINATE FROM LIST. (◄──┘ FOR MENU)"
  wait_for_row 21 "           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO"
  wait_for_row 20 ""
  wait_for_row 19 "$answer"
  wait_for_cursor 23 0
done
wait_for_bell_count $((bells + 2))
# Numbers that name no position take nothing (the display below shows it); the
# dialogue asks again.
for answer in "99" "0" "9X"; do
  send -l "$answer"
  wait_for_row 23 "$answer"
  send Enter
  wait_for_row 23 ""
  wait_for_row 22 "           ELIMINATE FROM LIST. (◄──┘ FOR MENU)"
  wait_for_row 21 "           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO"
  wait_for_cursor 23 0
done
# The empty line ends: marked species go, the order is weight reversed again.
send Enter
wait_for_screen < <(main_menu_screen after-read "  17")
send -l "D"
wait_for_screen < <(display_page \
  "   1 O1(G)                             16.00     249.17" \
  "   2 H1O1(G)                           17.01      39.35" \
  "   3 H2O1(L)                           18.02    -285.83" \
  "   4 AL1(CR)                           26.98        .00" \
  "   5 AL1(L)                            26.98      10.56" \
  "   6 AL1H1(G)                          27.99     259.20" \
  "   7 O2(G)                             32.00        .00" \
  "   8 H1O2(G)                           33.01      12.02" \
  "   9 AL1O1(G)                          42.98      66.94" \
  "  10 O3(G)                             48.00     142.67" \
  "  11 CL1O1(G)                          51.45     101.22" \
  "  12 AL1O2(G)                          58.98     -86.19" \
  "  13 AL1H1O2(CR)                       59.99    -996.00" \
  "  14 AL1CL1(G)                         62.43     -51.46" \
  "  15 AL1LI1O2(CR)                      65.92   -1188.70" \
  "  16 AL2O3(L)                         101.96   -1620.57" \
  "  17 AL1CL3(CR)                       133.34    -705.63")
send Escape
wait_for_screen < <(main_menu_screen after-write "  17")

# ---- Remove: one element, rejected with Esc; then CL and LI, which the search did
# not list ----
send -l "R"
wait_for_screen <<'ROWS'



           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?
           (≤10)
ROWS
wait_for_cursor 6 0
send -l "1"
send Enter
wait_for_cursor 10 0
send -l "h"
send Enter
wait_for_screen <<'ROWS'



           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?
           (≤10)

1


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            H

           ELEMENT LIST OK? (◄──┘ = OK)
ROWS
wait_for_cursor 18 0
send Escape
wait_for_screen <<'ROWS'
           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?
           (≤10)
ROWS
wait_for_cursor 3 0
send -l "2"
send Enter
wait_for_cursor 7 0
send -l "cl"
send Enter
wait_for_cursor 7 0
send -l "li"
send Enter
wait_for_screen <<'ROWS'
           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?
           (≤10)

2


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            CL   LI

           ELEMENT LIST OK? (◄──┘ = OK)
ROWS
wait_for_cursor 15 0
send Enter
# Back in name order, without every species that holds CL or LI.
wait_for_screen < <(main_menu_screen after-write "  13")
send -l "D"
wait_for_screen < <(display_page \
  "   1 AL1(CR)                           26.98        .00" \
  "   2 AL1(L)                            26.98      10.56" \
  "   3 AL1H1(G)                          27.99     259.20" \
  "   4 AL1H1O2(CR)                       59.99    -996.00" \
  "   5 AL1O1(G)                          42.98      66.94" \
  "   6 AL1O2(G)                          58.98     -86.19" \
  "   7 AL2O3(L)                         101.96   -1620.57" \
  "   8 H1O1(G)                           17.01      39.35" \
  "   9 H1O2(G)                           33.01      12.02" \
  "  10 H2O1(L)                           18.02    -285.83" \
  "  11 O1(G)                             16.00     249.17" \
  "  12 O2(G)                             32.00        .00" \
  "  13 O3(G)                             48.00     142.67")
send Escape
wait_for_screen < <(main_menu_screen after-write "  13")

# A removal count of 0 returns at once and changes nothing.
send -l "R"
wait_for_cursor 6 0
send -l "0"
send Enter
wait_for_screen < <(main_menu_screen after-read "  13")

# ---- Cut ----
send -l "C"
wait_for_screen <<'ROWS'







           ENTER NUMBER OF SPECIES FOR REDUCED SUBSET
ROWS
wait_for_cursor 9 0
send -l "4"
send Enter
wait_for_screen < <(main_menu_screen after-read "   4")
# "," gives no value: the cut number stays 4.
send -l "C"
wait_for_cursor 9 0
send -l ","
send Enter
wait_for_screen < <(main_menu_screen after-read "   4")
send -l "D"
wait_for_screen < <(display_page \
  "   1 AL1(CR)                           26.98        .00" \
  "   2 AL1(L)                            26.98      10.56" \
  "   3 AL1H1(G)                          27.99     259.20" \
  "   4 AL1H1O2(CR)                       59.99    -996.00")
send Escape
wait_for_screen < <(main_menu_screen after-write "   4")
# Typed answers: a character of code page 437 beyond ASCII ("é", code 130, above "Z")
# echoes as itself and earns the hint; one that code page 437 lacks ("€") is not
# taken. A line longer than a row wraps, and Backspace erases back across the wrap.
settle
bells=$(bell_count)
send -l "E"
wait_for_cursor 7 0
send -l "é€x"
wait_for_row 7 "éx"
send Enter
wait_for_row 9 "           SPECIES NOT FOUND IN SUBSET !! (USE CAPS ONLY)"
wait_for_cursor 13 0
A75="AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
send -l "${A75}AAAAAAAAAA"
wait_for_row 14 "AAAAA"
wait_for_cursor 14 5
for _ in 1 2 3 4 5 6 7 8 9 10; do send BSpace; done
wait_for_cursor 13 75
wait_for_row 14 ""
wait_for_row 13 "$A75"
send Enter
wait_for_screen <<'ROWS'




           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)

éx

           SPECIES NOT FOUND IN SUBSET !! (USE CAPS ONLY)

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA

           SPECIES NOT FOUND IN SUBSET !!

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
ROWS
wait_for_cursor 19 0
wait_for_bell_count $((bells + 2))
send Enter
wait_for_screen < <(main_menu_screen after-read "   4")

# A cut above the count changes nothing; a cut to 0 empties the list.
send -l "C"
wait_for_cursor 9 0
send -l "50"
send Enter
wait_for_screen < <(main_menu_screen after-read "   4")
send -l "c"
wait_for_cursor 9 0
send -l "0"
send Enter
wait_for_screen < <(main_menu_screen after-read "   0")

# With an empty list every key is the way out, S and D included.
send -l "D"
wait_for_screen <<'ROWS'







           QUIT, OR RESTART PROGRAM? (ESC = `QUIT`)
ROWS
send Escape
expect_status_and_same_modes 0
wait_for "Stop - Program terminated."
[ "$(sha256sum <"$SCRATCH/SPECX.DAT")" = "$data_before" ] || fail "the data file changed"
pass
