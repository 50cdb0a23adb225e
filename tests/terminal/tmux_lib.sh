# Shared by the terminal tests: the real specx in a private tmux server at 80x25.
# Usage in a test: source this file with the build directory as $1, then
#   start_pane [ENV=VALUE ...]   a shell in a fresh scratch directory holding SPECX.DAT
#   type_line "command"          types a command line into the pane's shell
#   send KEYS...                 tmux send-keys arguments (key names like Enter, Up, F1, C-c)
#   wait_for "text"              polls the screen until the text shows (fails after a while)
#   expect_row N "text"          row N of the screen, trailing blanks removed, must equal text
set -u

BUILD_DIR=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
SPECX="$BUILD_DIR/specx"
SOCKET="specx-test-$$-$RANDOM"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/specx-terminal-XXXXXX")
WAIT_SECONDS=${WAIT_SECONDS:-15}
PANE_TERM=${PANE_TERM:-tmux-256color}
export TERM=${TERM:-xterm}   # tmux itself wants one, even detached

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed" >&2
  exit 1
fi
if [ ! -x "$SPECX" ]; then
  echo "no specx at $SPECX" >&2
  exit 1
fi

cleanup() {
  tmux -L "$SOCKET" kill-server >/dev/null 2>&1 || true
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  screen_text >&2 || true
  echo "----------------" >&2
  exit 1
}

# The pane's screen, one line per row, trailing blanks removed.
screen_text() { tm capture-pane -p -J -t main | sed 's/[[:space:]]*$//'; }

start_pane() {
  if [ -f "$BUILD_DIR/data/SPECX.DAT" ]; then
    cp "$BUILD_DIR/data/SPECX.DAT" "$SCRATCH/SPECX.DAT"
  else
    printf '\x4b\x82' >"$SCRATCH/SPECX.DAT"
  fi
  tm new-session -d -s main -x 80 -y 25 -c "$SCRATCH" \
    env TERM="$PANE_TERM" LANG=C.UTF-8 LC_ALL= "$@" PS1='$ ' HISTFILE=/dev/null \
    bash --norc --noprofile -i
  tm set-option -t main status off >/dev/null
  tm set-window-option -t main remain-on-exit on >/dev/null 2>&1 || true
  wait_for '$'
}

send() { tm send-keys -t main "$@"; }
type_line() { tm send-keys -t main -l "$1"; tm send-keys -t main Enter; }

wait_for() {
  local text=$1
  local deadline=$((SECONDS + WAIT_SECONDS))
  while [ $SECONDS -lt $deadline ]; do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for: $text"
}

# Waits until the screen stops changing (for checks that something did NOT happen).
settle() {
  local before after
  before=$(screen_text)
  for _ in 1 2 3 4 5; do
    sleep 0.2
    after=$(screen_text)
    [ "$after" = "$before" ] && return 0
    before=$after
  done
}

expect_row() {
  local row=$1 expected=$2 actual
  actual=$(screen_text | sed -n "$((row + 1))p")
  if [ "$actual" != "$expected" ]; then
    fail "row $row is
  [$actual]
expected
  [$expected]"
  fi
}

# specx's process, a child of the pane's shell.
specx_pid() {
  local shell_pid
  shell_pid=$(tm display-message -p -t main '#{pane_pid}')
  pgrep -P "$shell_pid" -x specx | head -n 1
}

# Runs specx in the pane with the terminal modes saved before and after it, and the
# exit status shown on the screen as "status=N".
start_specx_with_modes() {
  type_line "clear; stty -g > modes-before; $SPECX $*; echo \"status=\$?\"; stty -g > modes-after"
}

expect_status_and_same_modes() {
  local status=$1
  wait_for "status=$status"
  local deadline=$((SECONDS + WAIT_SECONDS))
  while [ ! -s "$SCRATCH/modes-after" ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  [ -s "$SCRATCH/modes-before" ] || fail "no terminal modes saved before the run"
  [ -s "$SCRATCH/modes-after" ] || fail "no terminal modes saved after the run"
  if ! cmp -s "$SCRATCH/modes-before" "$SCRATCH/modes-after"; then
    fail "terminal modes changed:
  before $(cat "$SCRATCH/modes-before")
  after  $(cat "$SCRATCH/modes-after")"
  fi
  rm -f "$SCRATCH/modes-before" "$SCRATCH/modes-after"
}

pass() { echo "PASS: $(basename "$0")"; }
