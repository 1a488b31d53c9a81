#!/usr/bin/env bash
# fuzz/run.sh <build folder> [seconds per target] [target...]
# Runs each fuzz target (all unless named) for the given time, or until FUZZ_MAX_RUNS inputs
# when that is set and comes first, one after the other, from a
# copy of its seed corpus and its regression inputs, so the repository's corpus never grows.
# Prints executions and crashes per target; exits non-zero when any target crashed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: fuzz/run.sh <build folder> [seconds per target] [target...]}
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
build=$(cd "$build" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in "$here"/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

status=0
passed=0
failed=0
printf '%-16s %12s %10s %8s\n' target executions exec/s crashes
for name in "${targets[@]}"; do
    exe="$build/fuzz/$name"
    if [ ! -x "$exe" ]; then
        echo "fuzz/run.sh: $exe is not built" >&2
        status=1
        failed=$((failed + 1))
        continue
    fi
    corpus="$work/$name"
    mkdir -p "$corpus"
    cp "$here/corpus/$name/"* "$corpus/" 2>/dev/null
    # Every input that once crashed a target is run first, and seeds the corpus.
    if [ -d "$here/regressions/$name" ]; then
        cp "$here/regressions/$name/"* "$corpus/" 2>/dev/null
    fi
    args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1
          -artifact_prefix="$artifacts/$name-")
    [ -n "${FUZZ_MAX_RUNS:-}" ] && args+=(-runs="$FUZZ_MAX_RUNS")
    [ -f "$here/dict/$name.dict" ] && args+=(-dict="$here/dict/$name.dict")
    log="$work/$name.log"
    "$exe" "${args[@]}" "$corpus" >"$log" 2>&1
    result=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    crashes=0
    if [ $result -ne 0 ]; then
        crashes=1
        status=1
        echo "---- $name failed (exit $result); input kept in $artifacts" >&2
        grep -A40 -m1 -E '^==[0-9]+==ERROR|runtime error|deadly signal|timeout after' "$log" >&2
    fi
    printf '%-16s %12s %10s %8s\n' "$name" "${execs:-?}" "${rate:-?}" "$crashes"
    if [ "$crashes" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
