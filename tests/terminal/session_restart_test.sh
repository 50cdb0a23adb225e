# Restarts in a real terminal: a count that is no integer goes back to the title, a
# rejected element list asks again from the top of a cleared screen, and the quit
# question starts over with any key but Esc. A second search finds none of the first
# list's species, every cycle reads the data file from its start even after a removal
# scan that stopped halfway, and an empty search leaves only the way out.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
make_session_data "$SCRATCH/SPECX.DAT"

title_rows() {
  cat <<'ROWS'
╔════════════════════════════════════════════════════════════════════════════╗
║               ▓▓▓▓▓▓  ▓▓▓▓▓▓   ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
║              ▓▓       ▓▓   ▓▓  ▓▓       ▓▓        ▓▓ ▓▓  INTERACTIVE INDEX ║
║               ▓▓▓▓▓   ▓▓▓▓▓▓   ▓▓▓▓▓    ▓▓         ▓▓▓     FOR THE KAPRA   ║
║                   ▓▓  ▓▓       ▓▓       ▓▓         ▓▓▓     THERMOCHEMICAL  ║
║                   ▓▓  ▓▓       ▓▓       ▓▓        ▓▓ ▓▓   TABLES (3RD. ED) ║
║              ▓▓▓▓▓▓   ▓▓       ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
╚════════════════════════════════════════════════════════════════════════════╝


           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)
ROWS
}

display_page() {
  local shown=0 row heading=$1
  shift
  echo ""
  echo "$heading"
  echo ""
  for row in "$@"; do echo "$row"; shown=$((shown + 1)); done
  while [ $shown -lt 20 ]; do echo ""; shown=$((shown + 1)); done
  echo ""
  echo "    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU"
}
HEADING="     SPECIES                          MOL. WT.  HF (298)"

quit_question() {
  printf '\n\n\n\n\n\n\n'
  echo "           QUIT, OR RESTART PROGRAM? (ESC = \`QUIT\`)"
}

# Types the symbols, each on the same row, waiting for the row to be blank again.
type_symbols() {
  local row=$1 symbol
  shift
  for symbol in "$@"; do
    wait_for_cursor "$row" 0
    send -l "$symbol"
    send Enter
  done
}

start_specx_with_modes
wait_for_screen < <(title_rows)

# ---- A count that is no integer: the title again, the question below it ----
send -l "two"
send Enter
wait_for_screen < <(title_rows)
wait_for_cursor 11 0

# ---- A rejected list: the question at the top, everything one row lower ----
send -l "1"
send Enter
type_symbols 15 "x"
wait_for "ELEMENT LIST OK?"
wait_for_row 19 "            X"
send -l "N"
wait_for_screen <<'ROWS'


           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)
ROWS
wait_for_cursor 4 0
send -l "2"
send Enter
type_symbols 8 "al" "o"
wait_for_screen <<'ROWS'


           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)

2


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            AL   O

           ELEMENT LIST OK? (◄──┘ = OK)
ROWS
wait_for_cursor 16 0
send Enter
wait_for "CHOOSE"
send -l "b"
wait_for "SUBSET CONTAINS   10 SPECIES"

# ---- Cut to three, then a removal scan that stops after the third species ----
send -l "c"
wait_for_cursor 9 0
send -l "3"
send Enter
wait_for "SUBSET CONTAINS    3 SPECIES"
send -l "r"
wait_for_cursor 6 0
send -l "1"
send Enter
type_symbols 10 "o"
wait_for "ELEMENT LIST OK?"
send Enter
wait_for "SUBSET CONTAINS    3 SPECIES"
send -l "d"
wait_for_screen < <(display_page "$HEADING" \
  "   1 AL1(CR)                           26.98        .00" \
  "   2 AL1(G)                            26.98     330.00" \
  "   3 AL1(L)                            26.98      10.56")
send Escape
wait_for "ENTER A LETTER FROM LIST"

# ---- Restart with a key that is not Esc ----
send Escape
wait_for_screen < <(quit_question)
send -l "q"
# The menu's count line is still open, so the count is typed one row lower.
wait_for_screen < <(title_rows)
wait_for_cursor 12 0
send -l "2"
send Enter
type_symbols 16 "h" "cl"
wait_for_screen < <(title_rows; cat <<'ROWS'

2


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            H    CL

           ELEMENT LIST OK? (◄──┘ = OK)
ROWS
)
wait_for_cursor 24 0
send Enter
wait_for "CHOOSE"
send -l "B"
wait_for "SUBSET CONTAINS    4 SPECIES"
# None of the first cycle's species, and nothing of its longer list left over.
send -l "D"
wait_for_screen < <(display_page "$HEADING" \
  "   1 CL1H1(G)                          36.46     -92.31" \
  "   2 CL2(G)                            70.91        .00" \
  "   3 H1(G)                              1.01     217.99" \
  "   4 H2(G)                              2.02        .00")
send Escape
wait_for "ENTER A LETTER FROM LIST"
send -l "S"
wait_for "SORTING OPTIONS"
send -l "M"
wait_for "ENTER ELEMENT TO SORT OVER"
wait_for_row 6 "         H    CL"
send -l "cl"
send Enter
wait_for "ENTER A LETTER FROM LIST"
send -l "D"
wait_for_screen < <(display_page "$HEADING    MOLES CL" \
  "   1 CL2(G)                            70.91        .00     2.00" \
  "   2 CL1H1(G)                          36.46     -92.31     1.00" \
  "   3 H1(G)                              1.01     217.99      .00" \
  "   4 H2(G)                              2.02        .00      .00")
send Escape
wait_for "ENTER A LETTER FROM LIST"
# A removal that stops at CL2(G), the second species of the list, early in the file.
send -l "C"
wait_for_cursor 9 0
send -l "2"
send Enter
wait_for "SUBSET CONTAINS    2 SPECIES"
send -l "R"
wait_for_cursor 6 0
send -l "1"
send Enter
type_symbols 10 "o"
wait_for "ELEMENT LIST OK?"
send Enter
wait_for "SUBSET CONTAINS    2 SPECIES"

# ---- Enter restarts too; the third search needs the file's first species ----
send Escape
wait_for_screen < <(quit_question)
send Enter
wait_for_screen < <(title_rows)
wait_for_cursor 12 0
send -l "1"
send Enter
type_symbols 16 "AL"
wait_for "ELEMENT LIST OK?"
send Enter
wait_for "CHOOSE"
send -l "b"
wait_for "SUBSET CONTAINS    3 SPECIES"
send -l "d"
wait_for_screen < <(display_page "$HEADING" \
  "   1 AL1(CR)                           26.98        .00" \
  "   2 AL1(G)                            26.98     330.00" \
  "   3 AL1(L)                            26.98      10.56")
send Escape
wait_for "ENTER A LETTER FROM LIST"

# ---- An empty search: the menu shows 0, and S leads to the quit question ----
send Escape
wait_for_screen < <(quit_question)
send -l " "
wait_for_screen < <(title_rows)
send -l "0"
send Enter
wait_for "ELEMENT LIST OK?"
send Enter
wait_for "CHOOSE"
send -l "a"
wait_for "                    │     SUBSET CONTAINS    0 SPECIES    │"
send -l "S"
wait_for_screen < <(quit_question)
send Escape
expect_status_and_same_modes 0
wait_for "Stop - Program terminated."
pass
