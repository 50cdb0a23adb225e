# Terminals that cannot be used: an unknown terminal type, none at all, and one
# without cursor addressing (TERM=dumb), which cannot show an 80x25 screen. Each is
# refused at once with the message on standard error and status 70, the terminal
# left as it was and no data file made.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
rm -f "$SCRATCH/SPECX.DAT"

refused() {
  local shown=$1 setting=$2
  rm -f "$SCRATCH/errors.txt"
  start_command_with_modes "$setting $SPECX 2>errors.txt"
  local deadline=$((SECONDS + WAIT_SECONDS))
  until screen_text | grep -q "status="; do
    if [ $SECONDS -ge $deadline ]; then
      fail "TERM=$shown: the program took the terminal instead of refusing it"
    fi
    sleep 0.1
  done
  expect_status_and_same_modes 70
  printf 'specx: cannot use this terminal (TERM=%s); give the keys on standard input to run without one\n' \
    "$shown" | cmp -s - "$SCRATCH/errors.txt" ||
    fail "TERM=$shown: unexpected standard error: $(cat -A "$SCRATCH/errors.txt")"
  [ ! -e "$SCRATCH/SPECX.DAT" ] || fail "TERM=$shown: a data file was made"
}

refused "no-such-terminal-type" "TERM=no-such-terminal-type"
refused "" "TERM="
refused "" "env -u TERM"
# No cursor addressing: the screen cannot be drawn.
refused "dumb" "TERM=dumb"
pass
