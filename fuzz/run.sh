#!/usr/bin/env bash
# Runs the libFuzzer targets of a -DKELDAN_LIBFUZZER=ON build for a bounded time each, as many at once
# as there are cores, each on a temporary copy of fuzz/corpus/<target> (new inputs land there, not in
# the repository) with the PDS dictionary. A crash, sanitizer report, leak, time-out or memory blow-up
# fails the run; the input that caused it is kept in <build-dir>/fuzz-artifacts and shown in base64.
# Each target's rate (executions a second) is printed; a target that runs fewer than 100 a second is
# named SLOW at the end (it starves: its inputs likely make it allocate or read what they claim).
# usage: fuzz/run.sh [build-dir] [seconds-per-target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-20}
shift $(($# < 2 ? $# : 2))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/keldan-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

run_one() {
    local t=$1
    rm -f "$artifacts/$t-"*
    cp -r "fuzz/corpus/$t" "$work/$t"
    mkdir -p "$work/$t.tmp"
    # CFITSIO sizes its tables by the header and checks what its calloc gives: a claim beyond any memory
    # is its refusal, not a fault. That target's C allocations may fail (C++ ones still abort) and only
    # the memory really used is bounded.
    local env=() extra=()
    if [ "$t" = fuzz_fits_open ]; then
        env=(ASAN_OPTIONS=allocator_may_return_null=1)
        extra=(-malloc_limit_mb=1048576)
    fi
    # The targets' own temporary files go to a directory of this run.
    env "${env[@]}" TMPDIR="$work/$t.tmp" "$build/$t" "$work/$t" -dict=fuzz/pds.dict -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 "${extra[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
        >"$work/$t.log" 2>&1
}

report() {
    local t=$1 rc=$2
    local stats
    stats=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/$t.log" | tail -1 |
        sed -E 's/^#([0-9]+)[[:space:]]+DONE[[:space:]]+/\1 runs, /') || true
    local runs rate
    runs=$(grep -E '^stat::number_of_executed_units:' "$work/$t.log" | tail -1 | awk '{print $2}') || true
    rate=$(grep -E '^stat::average_exec_per_sec:' "$work/$t.log" | tail -1 | awk '{print $2}') || true
    [ -n "$rate" ] || rate=$((${runs:-0} / seconds))
    stats="${stats:-no stats}, $rate runs/s"
    if [ "${rate:-0}" -lt 100 ]; then
        slow+=("$t ($rate runs/s)")
    fi
    if [ "$rc" -eq 0 ]; then
        echo "fuzz $t: ok ($stats)"
        passed=$((passed + 1))
    else
        echo "fuzz $t: FAILED (exit $rc)"
        tail -n 60 "$work/$t.log"
        for f in "$artifacts/$t-"*; do
            [ -f "$f" ] || continue
            echo "input kept as $f ($(stat -c %s "$f") bytes); base64:"
            head -c 65536 "$f" | base64
        done
        failed=$((failed + 1))
    fi
}

passed=0
failed=0
slow=()
jobs=$(nproc)
declare -A running=() # pid -> target
# Waits until one of the running targets ends and reports it.
reap_one() {
    local done_pid rc
    set +e
    wait -n -p done_pid "${!running[@]}"
    rc=$?
    set -e
    report "${running[$done_pid]}" "$rc"
    unset "running[$done_pid]"
}
for t in "${targets[@]}"; do
    if [ ! -x "$build/$t" ] || [ ! -d "fuzz/corpus/$t" ]; then
        echo "fuzz $t: FAILED (no program $build/$t or no corpus fuzz/corpus/$t)"
        failed=$((failed + 1))
        continue
    fi
    while [ ${#running[@]} -ge "$jobs" ]; do
        reap_one
    done
    run_one "$t" &
    running[$!]=$t
done
while [ ${#running[@]} -gt 0 ]; do
    reap_one
done

echo "fuzz: $passed passed, $failed failed"
for s in "${slow[@]}"; do
    echo "fuzz: SLOW $s"
done
[ "$failed" -eq 0 ]
