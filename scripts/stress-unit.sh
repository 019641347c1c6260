#!/usr/bin/env bash
# Runs the unit suites five times in a row on a busy machine: ctest of the dev preset and of
# any other preset named, with two busy loops per processor beside them the whole time, ended
# however the runs end. Each preset is configured and built first, on the idle machine. A test
# that passes only on an idle machine waits for a time instead of an event, or the code under
# it misbehaves under load.
# Usage: stress-unit.sh [PRESET...] (dev always runs; e.g. stress-unit.sh asan-ubsan tsan).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

presets=(dev)
for preset in "$@"; do
    [[ " ${presets[*]} " == *" $preset "* ]] || presets+=("$preset")
done
for preset in "${presets[@]}"; do
    { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" >/dev/null; } ||
        { echo "stress-unit: the $preset preset does not build" >&2; exit 2; }
done

# shellcheck source=scripts/busy-loops.sh
source scripts/busy-loops.sh
busy_start stress-unit

runs=5
failed_runs=0
for run in $(seq "$runs"); do
    run_failed=0
    for preset in "${presets[@]}"; do
        log=$(mktemp /tmp/lumbra-stress-unit.XXXXXX)
        ctest --preset "$preset" >"$log" 2>&1
        status=$?
        # ctest's summary line: "100% tests passed, 0 tests failed out of 57".
        echo "stress-unit: run $run, $preset: $(grep -E 'tests passed, .* tests failed' "$log" || echo "ctest ended with status $status")"
        if [ "$status" -ne 0 ]; then
            run_failed=1
            sed -n '/^The following tests FAILED:/,$p' "$log"
            echo "stress-unit: the whole log is $log"
        else
            rm -f "$log"
        fi
    done
    failed_runs=$((failed_runs + run_failed))
done
echo "stress-unit: $((runs - failed_runs)) of $runs runs passed (${presets[*]})"
[ "$failed_runs" -eq 0 ]
