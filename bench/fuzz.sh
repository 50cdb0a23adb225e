#!/usr/bin/env bash
# Runs every fuzz target (tests/fuzz/*_fuzz.cpp) at once, each for SECONDS (default 600)
# or 10 million inputs, whichever comes first, on a work corpus seeded from
# tests/fuzz/corpus/<target>; then minimises what it found back into that directory.
# Findings (crash-, leak-, timeout-, oom- files) are copied there as well, so that the
# replay tests (fuzz.replay.<target>) fail until they are fixed.
#
#   bench/fuzz.sh [SECONDS]
#
# Needs clang with libFuzzer; builds in <repo>/build-fuzz. Logs: build-fuzz/fuzz-logs/.
set -euo pipefail

seconds=${1:-600}
max_runs=10000000
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-fuzz
corpus_root=$repo/tests/fuzz/corpus
logs=$build/fuzz-logs
keep_at_most=40   # files per committed corpus, besides the hand-made seeds and findings

declare -A max_len=([data_file]=4096 [console_read]=2048 [marked_text]=2048 [layout]=1024)

CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -DSPECX_FUZZ=ON -DSPECX_BUILD_BENCH=OFF \
  >/dev/null
targets=()
for source in "$repo"/tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  targets+=("$name")
done
cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j "$(nproc)" >/dev/null

# Undefined behaviour and memory errors end the run with a report and an artifact.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=0:symbolize=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1:symbolize=1

work=$(mktemp -d "${TMPDIR:-/tmp}/specx-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$logs"

is_finding() { case "$(basename "$1")" in crash-*|leak-*|timeout-*|oom-*|slow-unit-*) return 0;; esac; return 1; }

declare -A started command
for target in "${targets[@]}"; do
  mkdir -p "$work/corpus/$target" "$work/artifacts/$target"
  # Known findings stay out of the work corpus: they would stop the run at once.
  for file in "$corpus_root/$target"/*; do
    [ -f "$file" ] || continue
    is_finding "$file" || cp "$file" "$work/corpus/$target/"
  done
  len=${max_len[$target]:-4096}
  command[$target]="$build/tests/fuzz/fuzz_$target -max_total_time=$seconds -runs=$max_runs \
-max_len=$len -timeout=20 -print_final_stats=1 -artifact_prefix=$work/artifacts/$target/ \
$work/corpus/$target"
  started[$target]=$(date +%s)
  (
    # shellcheck disable=SC2086
    ${command[$target]} >"$logs/$target.log" 2>&1
    echo $? >"$work/$target.status"
    date +%s >"$work/$target.ended"
  ) &
done
wait

# The summary goes to the terminal and to fuzz-logs/summary.txt.
exec > >(tee "$logs/summary.txt")
found_any=0
printf '\n%-13s %12s %8s  %s\n' target executions seconds result
for target in "${targets[@]}"; do
  log=$logs/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(( $(cat "$work/$target.ended") - ${started[$target]} ))
  status=$(cat "$work/$target.status")
  findings=("$work/artifacts/$target"/*)
  [ -e "${findings[0]}" ] || findings=()
  if [ "${#findings[@]}" -gt 0 ] || [ "$status" -ne 0 ]; then
    result="FOUND ${#findings[@]} (exit $status; see $log)"
    found_any=1
    for file in "${findings[@]}"; do cp "$file" "$corpus_root/$target/"; done
  else
    result="nothing found"
  fi
  printf '%-13s %12s %8s  %s\n' "$target" "${runs:-?}" "$took" "$result"
  echo "  command: ${command[$target]}" | tr -s ' '
  grep -m3 -E 'invariant broken|ERROR: |runtime error|SUMMARY' "$log" | sed 's/^/  /' || true
done

# Minimise: the committed corpus becomes the seeds, the findings and a small set that
# covers what the work corpus covers.
for target in "${targets[@]}"; do
  merged=$work/merged/$target
  mkdir -p "$merged"
  # Edges only (no hit counts): a few inputs per new branch rather than per count.
  "$build/tests/fuzz/fuzz_$target" -set_cover_merge=1 -use_counters=0 \
    -max_len="${max_len[$target]:-4096}" \
    "$merged" "$work/corpus/$target" >"$logs/$target.merge.log" 2>&1 || {
      echo "merge of $target failed, corpus left as it was (see $logs/$target.merge.log)"
      continue
    }
  declare -A kept_hashes=()
  for file in "$corpus_root/$target"/*; do
    [ -f "$file" ] || continue
    case "$(basename "$file")" in
      seed-*) kept_hashes[$(sha1sum <"$file" | cut -c1-40)]=1 ;;
      *) is_finding "$file" || rm -f "$file" ;;
    esac
  done
  # Smallest first, up to the limit.
  kept=0
  while IFS= read -r file; do
    [ "$kept" -lt "$keep_at_most" ] || break
    hash=$(sha1sum <"$file" | cut -c1-40)
    [ -z "${kept_hashes[$hash]:-}" ] || continue
    kept_hashes[$hash]=1
    cp "$file" "$corpus_root/$target/$hash"
    kept=$((kept + 1))
  done < <(find "$merged" -type f -printf '%s %p\n' | sort -n | cut -d' ' -f2-)
  unset kept_hashes
  echo "$target: corpus $(find "$corpus_root/$target" -type f | wc -l) files" \
       "($kept from the merge of $(find "$work/corpus/$target" -type f | wc -l))"
done

echo "logs: $logs"
exit $found_any
