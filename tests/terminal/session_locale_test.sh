# A whole session where the locale cannot show Unicode (LANG=C): every box, frame,
# block letter, drawn Enter key and "≤" comes out as its plain ASCII stand-in, on the
# title, the element list, both main menu variants, the sorting options, the display,
# the eliminate and removal prompts; and the terminal is given back as it was.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane LANG=C LC_ALL=C
make_session_data "$SCRATCH/SPECX.DAT"

title_rows() {
  cat <<'ROWS'
+============================================================================+
|               ######  ######   #######   ######  ##   ##                   |
|              ##       ##   ##  ##       ##        ## ##  INTERACTIVE INDEX |
|               #####   ######   #####    ##         ###     FOR THE KAPRA   |
|                   ##  ##       ##       ##         ###     THERMOCHEMICAL  |
|                   ##  ##       ##       ##        ## ##   TABLES (3RD. ED) |
|              ######   ##       #######   ######  ##   ##                   |
+============================================================================+


           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (< 10)
ROWS
}

main_menu() {
  local variant=$1
  printf '\n\n\n'
  echo "                    +-------------------------------------+"
  echo "                    |              MAIN MENU              |"
  if [ "$variant" = after-write ]; then
    echo "                    |                                     |"
  fi
  cat <<'ROWS'
                    |     SUBSET CONTAINS    3 SPECIES    |
                    +-------------------------------------+


                 S: SORT LIST OF SPECIES
                 D: DISPLAY LIST OF SPECIES
                 E: ELIMINATE ONE OR MORE SPECIES FROM LIST
                 R: REMOVE ALL SPECIES CONTAINING A GIVEN ELEMENT
                 C: CUT SUBSET SIZE TO TOP `N` SPECIES
                 F: CREATE AN ASCII FILE OF SPECIES IN LIST
               ESC: QUIT (OR START OVER)



                         +--------------------------+
                         | ENTER A LETTER FROM LIST |
                         +--------------------------+
ROWS
}

start_specx_with_modes
wait_for_screen < <(title_rows)
wait_for_cursor 11 0
send -l "1"
send Enter
wait_for_cursor 15 0
send -l "o"
send Enter
wait_for_screen < <(title_rows; cat <<'ROWS'
1


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            O

           ELEMENT LIST OK? (<--+ = OK)
ROWS
)
send Enter
wait_for "CHOOSE \`A\` OR \`B\` (\`H\` FOR HELP)"
send -l "B"
wait_for_screen < <(main_menu after-write)

send -l "S"
wait_for_screen <<'ROWS'



                    +-------------------------------------+
                    |           SORTING OPTIONS           |
                    +-------------------------------------+


                 A: SORT SPECIES LIST ALPHABETICALLY
                 W: SORT BY MOLECULAR WEIGHT
                 H: SORT BY HEAT OF FORMATION
                 M: SORT BY MOLECULES OF A GIVEN ELEMENT
                 R: REVERSE ORDER OF SORT
                 P: SORT BY PHASE
               ESC: RETURN TO MAIN MENU



                         +--------------------------+
                         | ENTER A LETTER FROM LIST |
                         +--------------------------+
ROWS
send Escape
wait_for_screen < <(main_menu after-write)

send -l "D"
wait_for_screen <<'ROWS'

     SPECIES                          MOL. WT.  HF (298)

   1 O1(G)                             16.00     249.17
   2 O2(G)                             32.00        .00
   3 O3(G)                             48.00     142.67


















    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU
ROWS
send Escape
wait_for_screen < <(main_menu after-write)

send -l "E"
wait_for_screen <<'ROWS'




           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (<--+ FOR MENU)
ROWS
send Enter
wait_for_screen < <(main_menu after-read)

send -l "R"
wait_for_screen <<'ROWS'



           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?
           (<10)
ROWS
send -l "0"
send Enter
wait_for_screen < <(main_menu after-read)

send Escape
wait_for "QUIT, OR RESTART PROGRAM? (ESC = \`QUIT\`)"
send Escape
expect_status_and_same_modes 0
wait_for "Stop - Program terminated."
pass
