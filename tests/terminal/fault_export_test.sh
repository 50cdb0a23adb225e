# Export faults, each made for real: a missing directory, a directory, /dev/full, the
# data file under every name that reaches it (any letter case, ./, an absolute path,
# .., a symbolic link, a hard link, blanks around it), a read-only file and a
# directory without write rights (as a user without rights), too many open files
# (a lowered descriptor limit) and a file size limit. Each run is made headless through
# a pipe and in the terminal: the exact report on standard error, exit status 1, the
# terminal given back as it was, the data file and every other file left as they were.
source "$(dirname "$0")/tmux_lib.sh" "$@"

start_pane
chmod 755 "$SCRATCH"
WORK=$SCRATCH/work
mkdir "$WORK"
chmod 777 "$WORK"
make_session_data "$WORK/SPECX.DAT"
rm -f "$SCRATCH/SPECX.DAT"
mkdir "$WORK/sub"
ln -s SPECX.DAT "$WORK/link.dat"
ln "$WORK/SPECX.DAT" "$WORK/hard.dat"
echo "old contents" >"$WORK/ro.txt"
chmod 444 "$WORK/ro.txt"
mkdir "$WORK/rodir"
chmod 555 "$WORK/rodir"

# Every file of the work directory with its contents' digest (links as links).
inventory() {
  (cd "$WORK" && find . -path ./screens.txt -prune -o -path ./errors.txt -prune -o \
    -printf '%p %y %l\n' | sort
   find . -type f ! -name screens.txt ! -name errors.txt -exec sha256sum {} + | sort)
}

# Runs an export to the name $1 headless and in the terminal; both must stop with
# the report $2 / "- $3" and leave every file as it was.
check_export() {
  local name=$1 statement=$2 text=$3 before
  before=$(inventory)

  run_headless "$WORK" "1\\nO\\n\\rBF${name}\\nA"
  [ "$RUN_STATUS" -eq 1 ] || fail "export to [$name]: status $RUN_STATUS, expected 1"
  expect_report_file "$WORK/errors.txt" "$statement" "$text"
  [ "$(inventory)" = "$before" ] || fail "export to [$name] changed files:
$(diff <(echo "$before") <(inventory))"

  rm -f "$WORK/errors.txt"
  start_command_with_modes "(cd '$WORK' && exec $SPECX 2>errors.txt)"
  search_one_element O B
  wait_for "ENTER A LETTER FROM LIST"
  send -l "F"
  wait_for "ENTER FILENAME FOR OUTPUT FILE"
  send -l "$name"
  send Enter
  if [ "${statement#*: }" != "OPEN($(echo "$name" | sed 's/^ *//; s/ *$//'))" ]; then
    wait_for "ENTER \`A\` OR \`B\`"
    send -l "A"
  fi
  expect_status_and_same_modes 1
  expect_report_file "$WORK/errors.txt" "$statement" "$text"
  rm -f "$WORK/errors.txt"
  [ "$(inventory)" = "$before" ] || fail "export to [$name] in the terminal changed files:
$(diff <(echo "$before") <(inventory))"
}

check_export "nodir/out.txt" "F6601: OPEN(nodir/out.txt)" "path not found"
check_export "sub" "F6606: OPEN(sub)" "is a directory"
check_export "/dev/full" "F6701: WRITE(/dev/full)" "disk full"

# The data file, by every path that leads to it: refused at the open. The answer
# holds 40 characters, so the absolute path goes through /proc when the scratch
# directory's own is longer.
absolute=$WORK/SPECX.DAT
[ ${#absolute} -le 40 ] || absolute=/proc/self/cwd/SPECX.DAT
for name in "SPECX.DAT" "specx.dat" "Specx.Dat" "./SPECX.DAT" "$absolute" \
  "../work/SPECX.DAT" "sub/../SPECX.DAT" "link.dat" "hard.dat" "/proc/self/cwd/link.dat"; do
  check_export "$name" "F6604: OPEN($name)" "file is already open on another unit"
done
check_export "  SPECX.DAT  " "F6604: OPEN(SPECX.DAT)" "file is already open on another unit"

# ---- Files the user has no right to write ----
if unprivileged_prefix && $UNPRIVILEGED test -x "$WORK" && $UNPRIVILEGED test -x "$SPECX"; then
  printf '#!/bin/sh\nexec %s %s "$@"\n' "$UNPRIVILEGED" "$SPECX" >"$SCRATCH/specx-unprivileged"
  chmod 755 "$SCRATCH/specx-unprivileged"
  SPECX_ITSELF=$SPECX
  SPECX="$SCRATCH/specx-unprivileged"
  # A read-only file opens for reading only; its first write is refused.
  check_export "ro.txt" "F6602: WRITE(ro.txt)" "access denied"
  check_export "rodir/new.txt" "F6602: OPEN(rodir/new.txt)" "access denied"
  SPECX=$SPECX_ITSELF
else
  echo "SKIP: read-only export targets: no unprivileged user can run specx here" >&2
fi

# ---- Too many open files: standard input, output, error and the data file leave
# no descriptor for the export under a limit of 4 ----
# Descriptors that the test itself was given (a test driver's pipes) are closed first.
close_inherited_descriptors() {
  local fd
  for fd in $(ls "/proc/$BASHPID/fd"); do
    [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
  done
  return 0
}
before=$(inventory)
printf '1\nO\n\rBFout.txt\nA' >"$SCRATCH/keys.txt"
(cd "$WORK" && exec <"$SCRATCH/keys.txt" >/dev/null 2>errors.txt && close_inherited_descriptors &&
  ulimit -S -n 4 && exec "$SPECX")
status=$?
[ "$status" -eq 1 ] || fail "too many open files: status $status, expected 1"
expect_report_file "$WORK/errors.txt" "F6603: OPEN(out.txt)" "too many open files"
[ "$(inventory)" = "$before" ] || fail "too many open files: files changed"
rm -f "$WORK/errors.txt"

start_command_with_modes "(cd '$WORK' && exec 2>errors.txt && ulimit -S -n 4 && exec $SPECX)"
search_one_element O B
wait_for "ENTER A LETTER FROM LIST"
send -l "F"
wait_for "ENTER FILENAME FOR OUTPUT FILE"
send -l "out.txt"
send Enter
expect_status_and_same_modes 1
expect_report_file "$WORK/errors.txt" "F6603: OPEN(out.txt)" "too many open files"
rm -f "$WORK/errors.txt"
[ "$(inventory)" = "$before" ] || fail "too many open files in the terminal: files changed"

# ---- A write refused half way (file size limit): the old file stays, a new one goes ----
echo "old contents" >"$WORK/keep.txt"
for name in keep.txt new.txt; do
  before=$(inventory)
  printf '1\nO\n\rBF%s\nA' "$name" >"$SCRATCH/keys.txt"
  # Standard error goes through a pipe, which the limit does not reach.
  (cd "$WORK" && exec <"$SCRATCH/keys.txt" >/dev/null && trap '' XFSZ && ulimit -f 0 &&
    exec "$SPECX") 2>&1 | cat >"$SCRATCH/errors.txt"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 1 ] || fail "file size limit, $name: status $status, expected 1"
  # Which cause the report names for a refused write is the program's choice.
  if ! printf '\r\nrun-time error F6701: WRITE(%s)\r\n- disk full\r\n' "$name" |
    cmp -s - "$SCRATCH/errors.txt"; then
    expect_report_file "$SCRATCH/errors.txt" "F6999: WRITE($name)" "operating system error"
  fi
  [ "$(inventory)" = "$before" ] || fail "file size limit, $name: files changed:
$(diff <(echo "$before") <(inventory))"
done
pass
