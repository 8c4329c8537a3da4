#!/usr/bin/env bash
# Measures what the fuzz targets reach: builds a fuzz tree with clang's
# source-based coverage on top of the fuzz build's instrumentation, runs
# every target of fuzz/targets.txt from its seeds as fuzz/run.sh does
# (SECONDS_PER_TARGET times the target's slots), and prints one table: the
# executions of each target and, per source file of the program, the lines
# it reached (the last column: all targets together).
#   fuzz/coverage.sh SOURCE_DIR BUILD_DIR SECONDS_PER_TARGET [OUT_DIR]
# SOURCE_DIR is the tree measured; another checkout works too (its own
# seeds are used, and a target it does not have is left out of the table).
# A target that stops early on a finding (a crash, a broken promise, a
# time-out) still counts what it reached until then: its counters live in
# the profile file as they run (continuous mode), so the abrupt exit loses
# none of them.  The build uses ROTORDESK_JOBS jobs, as scripts/setup.sh.
# Needs llvm-profdata-14 and llvm-cov-14 (package llvm-14).
set -u
source_dir="$(cd "$1" && pwd)" || exit 1
build="$2"
seconds="${3:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
out="${4:-$build/coverage}"
profdata="$(command -v llvm-profdata-14 || command -v llvm-profdata)" || { echo "llvm-profdata missing (apt-get install llvm-14)" >&2; exit 1; }
llvmcov="$(command -v llvm-cov-14 || command -v llvm-cov)" || { echo "llvm-cov missing (apt-get install llvm-14)" >&2; exit 1; }

# Configured every time: a tree made with other flags (an older script's)
# is brought to these, or continuous mode finds no counter bias and every
# profile stays empty.
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DROTORDESK_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping -mllvm -runtime-counter-relocation" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate -Wno-unused-command-line-argument" \
  >/dev/null || exit 1
cmake --build "$build" -j "${ROTORDESK_JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null || exit 1
build="$(cd "$build" && pwd)"
rm -rf "$out" && mkdir -p "$out" && out="$(cd "$out" && pwd)"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=0:quarantine_size_mb=32"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
memory=/dev/shm
[ -d "$memory" ] && [ -w "$memory" ] || memory="${TMPDIR:-/tmp}"
scratch="$(mktemp -d "$memory/rotordesk-coverage.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

measured=()
while read -r target max_len slots; do
  case "$target" in ''|'#'*) continue ;; esac
  [ -x "$build/fuzz/$target" ] || continue
  mkdir -p "$out/corpus/$target"
  seeds=()
  for dir in "$source_dir/fuzz/corpus/$target" "$build/fuzz/seeds/$target"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  # %c: continuous mode (it names nothing in the file's name).
  (cd "$out" && LLVM_PROFILE_FILE="$out/$target%c.profraw" "$build/fuzz/$target" \
     -max_total_time="$((seconds * ${slots:-1}))" -max_len="$max_len" -detect_leaks=0 -timeout=20 -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$out/$target-" "$out/corpus/$target" \
     "${seeds[@]}" >"$out/$target.log" 2>&1) ||
    echo "rotordesk coverage: $target ended with a failure, see $out/$target.log" >&2
  if [ ! -s "$out/$target.profraw" ]; then
    echo "rotordesk coverage: $target wrote no counters" >&2
    continue
  fi
  "$profdata" merge -sparse "$out/$target.profraw" -o "$out/$target.profdata" || continue
  "$llvmcov" export -summary-only "$build/fuzz/$target" -instr-profile="$out/$target.profdata" \
    >"$out/$target.json" || continue
  measured+=("$target")
done <"$here/targets.txt"
[ ${#measured[@]} -gt 0 ] || { echo "rotordesk coverage: no target measured" >&2; exit 1; }

# The union: every target's counters merged, over all their executables.
objects=()
for target in "${measured[@]}"; do objects+=(-object "$build/fuzz/$target"); done
profiles=()
for target in "${measured[@]}"; do profiles+=("$out/$target.profdata"); done
"$profdata" merge -sparse "${profiles[@]}" -o "$out/all.profdata" || exit 1
"$llvmcov" export -summary-only "${objects[@]:1}" -instr-profile="$out/all.profdata" >"$out/all.json"

python3 - "$source_dir" "$out" "${measured[@]}" <<'PYTHON'
import json, re, sys
source, out, targets = sys.argv[1], sys.argv[2], sys.argv[3:]
program = re.compile(r"^(app|link|params|files|calib|monitor|ui)/[^/]+\.cpp$")

def lines(name):
    """Lines reached and lines in all, per program source file."""
    with open(f"{out}/{name}.json") as f:
        data = json.load(f)["data"][0]["files"]
    result = {}
    for entry in data:
        path = entry["filename"]
        if not path.startswith(source + "/"):
            continue
        rel = path[len(source) + 1:]
        if program.match(rel):
            summary = entry["summary"]["lines"]
            result[rel] = (summary["covered"], summary["count"])
    return result

def executions(target):
    with open(f"{out}/{target}.log", errors="replace") as f:
        runs = re.findall(r"^stat::number_of_executed_units: *(\d+)", f.read(), re.M)
    return runs[-1] if runs else "?"

per_target = {t: lines(t) for t in targets}
union = lines("all")
files = sorted(set(union) | {f for t in targets for f in per_target[t]})
names = [t.removeprefix("fuzz_") for t in targets] + ["all"]
width = max(len(f) for f in files + ["executions"])
print(f"{'':{width}}  " + "  ".join(f"{n:>13}" for n in names))
print(f"{'executions':{width}}  " + "  ".join(f"{executions(t):>13}" for t in targets))
total = {n: [0, 0] for n in names}
columns = [per_target[t] for t in targets] + [union]
for f in files:
    cells = []
    for n, column in zip(names, columns):
        # A file a target's executable does not contain counts as not reached.
        covered, count = column.get(f, (0, union.get(f, (0, 0))[1]))
        total[n][0] += covered
        total[n][1] += count
        cells.append(f"{covered:>5}/{count:<5}")
    print(f"{f:{width}}  " + "  ".join(f"{c:>13}" for c in cells))
print(f"{'total lines':{width}}  " + "  ".join(f"{total[n][0]:>6}/{total[n][1]:<6}" for n in names))
PYTHON
