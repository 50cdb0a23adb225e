# Faults of the species data file, each made for real: missing (created with its two
# bytes, nothing found), empty, unreadable, a directory, without its header byte, with
# a damaged frame, with a short record, ending inside a second record, and cut short
# by an outside change while the program waits, so that the removal scan meets the
# end. Each run is made headless through a pipe (exact report on standard error, exit
# status, the last screen with the searching message) and in the terminal (the same
# report and screen, the terminal given back as it was); the data file is never
# changed by the program.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
chmod 755 "$SCRATCH"   # reachable by the unprivileged user of the permission cases
# The program's last screen stays in the pane after it ends, so that the screen at
# which a run stopped can be read there.
tm set-window-option -t main alternate-screen off >/dev/null

# Blanks the pane before the next run, so that no text of the last one is taken for
# the new one's.
blank_pane() { tm send-keys -t main -R; tm clear-history -t main; wait_for_row 0 ""; }

# The row of the pane that equals the text (the first one), or nothing.
row_of() { screen_text | grep -n -x -F -- "$1" | head -n 1 | cut -d: -f1 | awk '{print $1 - 1}'; }

# The terminal's last screen of a run stopped by the search: B echoed below the
# choice, then the searching message (the shell's lines below may have scrolled it).
expect_searching_in_pane() {
  local choice
  choice=$(row_of "           CHOOSE \`A\` OR \`B\` (\`H\` FOR HELP)")
  [ -n "$choice" ] || fail "$1: the search choice is not on the last screen"
  wait_for_row $((choice + 1)) "B"
  wait_for_row $((choice + 2)) ""
  wait_for_row $((choice + 3)) "           SEARCHING DATA FILE ......"
}

make_session_data "$SCRATCH/session.dat"
rm -f "$SCRATCH/SPECX.DAT"

# A case directory holding SPECX.DAT made by the command $2 (run inside it).
make_case() {
  local directory=$SCRATCH/$1
  mkdir -p "$directory"
  chmod 777 "$directory"
  (cd "$directory" && eval "$2")
}

sha_of() { sha256sum "$1" | cut -d' ' -f1; }

# The session data file's first species: record 1 at bytes 1 to 41 (length bytes at 1
# and 41), record 2 at bytes 42 to 51 (length bytes at 42 and 51); the second species
# starts at byte 52.
with_byte() { # offset, byte in hex: a copy of the session file with that byte changed
  cp "$SCRATCH/session.dat" SPECX.DAT
  printf "\\x$2" | dd of=SPECX.DAT bs=1 seek="$1" conv=notrunc status=none
}

# The screen at which a search that fails stops: the choice with B echoed, and the
# searching message, written before the first read.
searching_screen() {
  cat <<'ROWS'


           A: CREATE SUBSET OF ALL SPECIES CONTAINING ELEMENTS FROM LIST
           B: CREATE SUBSET CONTAINING ONLY ELEMENTS FROM LIST


           CHOOSE `A` OR `B` (`H` FOR HELP)
B

           SEARCHING DATA FILE ......
ROWS
}

# Runs case $1 headless up to the search and beyond, then in the terminal; both must
# stop with the report $2 / $3 (or end normally when $2 is "none"); $4 says where the
# run stops: "start" (before the title) or "search".
check_case() {
  local name=$1 statement=$2 text=$3 where=$4
  local directory=$SCRATCH/$name before after
  before=$( [ -e "$directory/SPECX.DAT" ] && [ -f "$directory/SPECX.DAT" ] &&
            sha_of "$directory/SPECX.DAT" || echo none)

  run_headless "$directory" '1\nO\n\rB\033\033'
  if [ "$statement" = none ]; then
    [ "$RUN_STATUS" -eq 0 ] || fail "$name: status $RUN_STATUS, expected 0: $(cat -A "$directory/errors.txt")"
    [ ! -s "$directory/errors.txt" ] || fail "$name: unexpected report $(cat -A "$directory/errors.txt")"
  else
    [ "$RUN_STATUS" -eq 1 ] || fail "$name: status $RUN_STATUS, expected 1"
    expect_report_file "$directory/errors.txt" "$statement" "$text"
    if [ "$where" = search ]; then
      [ "$(searching_screen)" = "$(last_screen "$directory")" ] ||
        fail "$name: the last screen is not the search:
$(last_screen "$directory")"
    fi
  fi
  after=$( [ -f "$directory/SPECX.DAT" ] && sha_of "$directory/SPECX.DAT" || echo none)
  [ "$after" = "$before" ] || fail "$name: the headless run changed SPECX.DAT"

  # The same in the terminal.
  rm -f "$directory/errors.txt"
  blank_pane
  start_command_with_modes "(cd '$directory' && exec $SPECX 2>errors.txt)"
  if [ "$where" != start ]; then
    search_one_element O B
  fi
  if [ "$statement" = none ]; then
    wait_for "ENTER A LETTER FROM LIST"
    wait_for_row 6 "                    │     SUBSET CONTAINS    0 SPECIES    │"
    send Escape
    wait_for "QUIT, OR RESTART PROGRAM?"
    send Escape
    expect_status_and_same_modes 0
  else
    expect_status_and_same_modes 1
    expect_report_file "$directory/errors.txt" "$statement" "$text"
    [ "$where" = search ] && expect_searching_in_pane "$name"
  fi
  after=$( [ -f "$directory/SPECX.DAT" ] && sha_of "$directory/SPECX.DAT" || echo none)
  [ "$after" = "$before" ] || fail "$name: the terminal run changed SPECX.DAT"
}

# ---- Missing: created with the header byte and the end mark; nothing found ----
make_case missing ":"
run_headless "$SCRATCH/missing" '1\nO\n\rB\033\033'
[ "$RUN_STATUS" -eq 0 ] || fail "missing: status $RUN_STATUS, expected 0"
[ ! -s "$SCRATCH/missing/errors.txt" ] || fail "missing: $(cat -A "$SCRATCH/missing/errors.txt")"
[ "$(od -An -tx1 "$SCRATCH/missing/SPECX.DAT" | tr -d ' \n')" = "4b82" ] ||
  fail "missing: the new data file is not the bytes 4B 82"
grep -qF "                    │     SUBSET CONTAINS    0 SPECIES    │" "$SCRATCH/missing/screens.txt" ||
  fail "missing: the main menu does not show 0 species"
# The file made so is a valid file without species, and stays as it is.
check_case missing none "" search
rm "$SCRATCH/missing/SPECX.DAT"
blank_pane
start_command_with_modes "(cd '$SCRATCH/missing' && exec $SPECX)"
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
# The two bytes are written when the file is created, before anything reads it.
[ "$(od -An -tx1 "$SCRATCH/missing/SPECX.DAT" | tr -d ' \n')" = "4b82" ] ||
  fail "missing: the new data file does not hold the bytes 4B 82 at once"
send C-c
expect_status_and_same_modes 130

# A data file copied into the created file (the same inode) after the start is read as
# it is and never written over.
rm "$SCRATCH/missing/SPECX.DAT"
blank_pane
start_command_with_modes "(cd '$SCRATCH/missing' && exec $SPECX)"
wait_for "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?"
inode_before=$(stat -c %i "$SCRATCH/missing/SPECX.DAT")
cat "$SCRATCH/session.dat" >"$SCRATCH/missing/SPECX.DAT"
[ "$(stat -c %i "$SCRATCH/missing/SPECX.DAT")" = "$inode_before" ] || fail "copied in: not the same inode"
copied=$(sha_of "$SCRATCH/missing/SPECX.DAT")
search_one_element O B
wait_for "SUBSET CONTAINS    3 SPECIES"
send C-c
expect_status_and_same_modes 130
[ "$(sha_of "$SCRATCH/missing/SPECX.DAT")" = "$copied" ] ||
  fail "copied in: the program wrote over the data file copied in after its start"

# ---- Empty, and a file whose last species has no end mark after it ----
make_case empty ": >SPECX.DAT"
check_case empty none "" search
[ ! -s "$SCRATCH/empty/SPECX.DAT" ] || fail "empty: the empty data file was written"
make_case no-end-mark "head -c 52 '$SCRATCH/session.dat' >SPECX.DAT"
run_headless "$SCRATCH/no-end-mark" '1\nAL\n\rB\033\033'
[ "$RUN_STATUS" -eq 0 ] || fail "no-end-mark: status $RUN_STATUS"
grep -qF "SUBSET CONTAINS    1 SPECIES" "$SCRATCH/no-end-mark/screens.txt" ||
  fail "no-end-mark: the species before the physical end was not found"

# ---- A directory ----
make_case directory "mkdir SPECX.DAT"
check_case directory "F6606: OPEN(SPECX.DAT)" "is a directory" start

# ---- Format faults, met by the search ----
make_case no-header "with_byte 0 58"
check_case no-header "F6504: READ(SPECX.DAT)" "missing header byte" search
make_case damaged-frame "with_byte 41 26"
check_case damaged-frame "F6502: READ(SPECX.DAT)" "damaged record frame" search
# The first record stored with 30 data bytes instead of 39.
make_case short-record "{ head -c 1 '$SCRATCH/session.dat'; printf '\\036'; head -c 32 '$SCRATCH/session.dat' | tail -c 30; printf '\\036'; tail -c +42 '$SCRATCH/session.dat'; } >SPECX.DAT"
check_case short-record "F6503: READ(SPECX.DAT)" "record shorter than its layout" search
# The file ends four bytes into the first species' second record.
make_case ends-in-second-record "head -c 47 '$SCRATCH/session.dat' >SPECX.DAT"
check_case ends-in-second-record "F6501: READ(SPECX.DAT)" "end of file" search

# ---- Unreadable: as a user without rights to it ----
if unprivileged_prefix && $UNPRIVILEGED test -x "$SCRATCH" && $UNPRIVILEGED test -x "$SPECX"; then
  make_case unreadable "cp '$SCRATCH/session.dat' SPECX.DAT && chmod 000 SPECX.DAT"
  # Both runs start $SPECX: make it the program run as that user.
  printf '#!/bin/sh\nexec %s %s "$@"\n' "$UNPRIVILEGED" "$SPECX" >"$SCRATCH/specx-unprivileged"
  chmod 755 "$SCRATCH/specx-unprivileged"
  SPECX_ITSELF=$SPECX
  SPECX="$SCRATCH/specx-unprivileged"
  check_case unreadable "F6602: OPEN(SPECX.DAT)" "access denied" start
  SPECX=$SPECX_ITSELF
else
  echo "SKIP: unreadable data file: no unprivileged user can run specx here" >&2
fi

# ---- Cut short while the program waits at the main menu ----
# Headless: the keys come through a FIFO, so the file can be cut between them. Cut to
# nothing: the removal scan's first read meets the end of the file.
make_case cut-to-nothing "cp '$SCRATCH/session.dat' SPECX.DAT"
directory=$SCRATCH/cut-to-nothing
mkfifo "$directory/keys"
(cd "$directory" && exec timeout 60 "$SPECX" --screens <keys >screens.txt 2>errors.txt) &
run_pid=$!
exec 3>"$directory/keys"
printf '1\nO\n\rB' >&3
deadline=$((SECONDS + WAIT_SECONDS))
until grep -qF "SUBSET CONTAINS    3 SPECIES" "$directory/screens.txt" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || { exec 3>&-; fail "cut-to-nothing: no main menu"; }
  sleep 0.1
done
truncate -s 0 "$directory/SPECX.DAT"
printf 'R1\nH\n\r' >&3
exec 3>&-
wait "$run_pid"
RUN_STATUS=$?
[ "$RUN_STATUS" -eq 1 ] || fail "cut-to-nothing: status $RUN_STATUS, expected 1"
expect_report_file "$directory/errors.txt" "F6501: READ(SPECX.DAT)" "end of file"
[ ! -s "$directory/SPECX.DAT" ] || fail "cut-to-nothing: the program wrote into the data file"
removal_screen=$(cat <<'ROWS'



           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?
           (≤10)

1


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            H

           ELEMENT LIST OK? (◄──┘ = OK)



           SEARCHING DATA FILE ......
ROWS
)
[ "$removal_screen" = "$(last_screen "$directory")" ] ||
  fail "cut-to-nothing: the last screen is not the removal scan:
$(last_screen "$directory")"

# ---- Out of name order: the removal scan says so ----
# One species of one O each: a first record of 39 bytes (name, code, weight 1.0, heat 0)
# and a second record of one pair.
species_bytes() { # name, table code (1 to 127)
  printf '\047'
  printf '%-29s' "$1"
  printf "\\$(printf %03o "$2")\\000\\000\\000\\200\\077\\000\\000\\000\\000\\047"
  printf '\010\001\000O \000\000\200\077\010'
}
make_case out-of-order "{ printf K; species_bytes 'B(G)' 1; species_bytes 'A(G)' 2; printf '\\202'; } >SPECX.DAT"
directory=$SCRATCH/out-of-order
before=$(sha_of "$directory/SPECX.DAT")
run_headless "$directory" '1\nO\n\rAR1\nH\n\r'
[ "$RUN_STATUS" -eq 1 ] || fail "out-of-order: status $RUN_STATUS, expected 1"
expect_report_file "$directory/errors.txt" "F6506: READ(SPECX.DAT)" \
  "species not in name order (run specx-dat check)"
[ "$removal_screen" = "$(last_screen "$directory")" ] ||
  fail "out-of-order: the last screen is not the removal scan:
$(last_screen "$directory")"
[ "$(sha_of "$directory/SPECX.DAT")" = "$before" ] || fail "out-of-order: SPECX.DAT changed"
[ "$(ls "$directory")" = "$(printf 'SPECX.DAT\nerrors.txt\nscreens.txt')" ] ||
  fail "out-of-order: the directory holds $(ls "$directory" | tr '\n' ' ')"

# Terminal: cut after the first species, without the end mark. The scan takes
# AL1(CR), the list's first species, and then meets the end before AL1(G).
make_case cut-after-first "cp '$SCRATCH/session.dat' SPECX.DAT"
directory=$SCRATCH/cut-after-first
blank_pane
start_command_with_modes "(cd '$directory' && exec $SPECX 2>errors.txt)"
search_one_element AL A
wait_for "SUBSET CONTAINS   12 SPECIES"
truncate -s 52 "$directory/SPECX.DAT"
cut_sha=$(sha_of "$directory/SPECX.DAT")
send -l "R"
wait_for "HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?"
send -l "1"
send Enter
wait_for "ENTER ELEMENTAL SYMBOLS"
send -l "CL"
send Enter
wait_for "ELEMENT LIST OK?"
send Enter
expect_status_and_same_modes 1
expect_report_file "$directory/errors.txt" "F6501: READ(SPECX.DAT)" "end of file"
# The scan's message stands four rows below the question that was answered.
question=$(row_of "           ELEMENT LIST OK? (◄──┘ = OK)")
[ -n "$question" ] || fail "cut-after-first: the removal dialogue is not on the last screen"
wait_for_row $((question + 4)) "           SEARCHING DATA FILE ......"
[ "$(sha_of "$directory/SPECX.DAT")" = "$cut_sha" ] ||
  fail "cut-after-first: the program wrote into the data file"
pass
