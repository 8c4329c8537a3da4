#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time from its seeds
# (SECONDS_PER_TARGET times the target's slots in fuzz/targets.txt) and
# prints the executions per target.  Fails when a target finds a crash,
# a sanitizer report, a leak or a hang (inputs that caused them are kept in
# BUILD/fuzz-artifacts/).
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -u
build="$(cd "$1" && pwd)" || exit 1
seconds="${2:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
# Every input frees a few kB inside Qt; with AddressSanitizer's default
# quarantine of freed blocks (256 MB) the process keeps growing into it and
# runs several times slower as it does.  32 MB still holds the blocks freed
# by the last few thousand inputs, so a use after free within one input is
# caught.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:quarantine_size_mb=32"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp"

# The settings and preference targets write a file per input: on a memory
# file system they run several times faster.
memory=/dev/shm
[ -d "$memory" ] && [ -w "$memory" ] || memory="${TMPDIR:-/tmp}"
scratch="$(mktemp -d "$memory/rotordesk-fuzz.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

# The memory limit leaves room for AddressSanitizer's quarantine and
# shadow memory; a target that keeps growing beyond it fails.
#
# Leaks are looked for once, when a target exits (LeakSanitizer, with
# ASAN_OPTIONS' detect_leaks=1): a block lost by any input is unreachable
# then and reported.  libFuzzer's own check after every input that
# allocates more than it frees (-detect_leaks=0 here) scans the whole heap
# each time, and Qt keeps caches that grow lazily, so it would cut the
# executions of the report target tenfold for nothing it does not also
# find at exit.
#
# The targets and the longest input worth trying for each: fuzz/targets.txt.
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
failed=0
summary=""
while read -r target max_len slots; do
  case "$target" in ''|'#'*) continue ;; esac
  target_seconds=$((seconds * ${slots:-1}))
  corpus="$build/fuzz-corpus/$target"   # grows here; the seeds stay as they are
  mkdir -p "$corpus"
  seeds=()
  for dir in "$here/corpus/$target" "$build/fuzz/seeds/$target"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  log="$build/fuzz-$target.log"
  (cd "$artifacts" && "$build/fuzz/$target" -max_total_time="$target_seconds" -max_len="$max_len" \
     -detect_leaks=0 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
     "$corpus" "${seeds[@]}" >"$log" 2>&1)
  status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "rotordesk fuzz: $target FAILED (exit status $status); its log:" >&2
    grep -E "ERROR|SUMMARY|Test unit written|runtime error" "$log" >&2
    tail -40 "$log" >&2
  fi
  summary+="$(printf '%-20s %4s s %10s executions  %8s per second  %s' "$target" "$target_seconds" \
    "${runs:-?}" "${rate:-?}" \
    "$([ "$status" -eq 0 ] && echo ok || echo FAILED)")"$'\n'
done <"$here/targets.txt"
echo "rotordesk fuzz: ${seconds} s per time slot"
printf '%s' "$summary"
exit "$failed"
