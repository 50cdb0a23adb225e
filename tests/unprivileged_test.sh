# The tests of permissions that root does not meet (they skip when run as root): as
# root, run them again as an unprivileged user, from copies of the test programs in a
# directory that user can reach. Usage: unprivileged_test.sh PROGRAM FILTER [PROGRAM FILTER ...]
set -u
if [ "$(id -u)" != 0 ]; then
  echo "not root: the permission tests ran as this user with the others"
  exit 0
fi
if ! setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
  echo "FAIL: root cannot run a command as the user nobody here (setpriv)" >&2
  exit 1
fi
place=$(mktemp -d "${TMPDIR:-/tmp}/specx-unprivileged-XXXXXX")
trap 'rm -rf "$place"' EXIT
chmod 755 "$place"
mkdir "$place/tmp"
chmod 1777 "$place/tmp"
status=0
while [ $# -ge 2 ]; do
  program=$1 filter=$2
  shift 2
  cp "$program" "$place/"
  copy="$place/$(basename "$program")"
  chmod 755 "$copy"
  output=$(cd "$place" && TMPDIR="$place/tmp" setpriv --reuid=nobody --regid=nogroup --clear-groups \
    "$copy" --gtest_filter="$filter" 2>&1)
  result=$?
  echo "$output"
  expected=$(tr ':' '\n' <<<"$filter" | grep -c .)
  if [ "$result" -ne 0 ]; then
    echo "FAIL: $filter as nobody: status $result" >&2
    status=1
  elif grep -q '\[  SKIPPED \]' <<<"$output" || ! grep -q "\[  PASSED  \] $expected test" <<<"$output"; then
    echo "FAIL: $filter as nobody: not all $expected tests ran and passed" >&2
    status=1
  fi
done
exit "$status"
