#!/usr/bin/env bash
# Runs the end-to-end suite three times on a busy machine: two busy loops per processor run
# beside it the whole time, and are ended however the runs end. A case that passes only on an
# idle machine waits for a time instead of an event, or the player misbehaves under load.
# Usage: stress-e2e.sh [PATH/TO/lumbra [PATTERN]] (default: build/dev/app/lumbra, every case).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
player=${1:-build/dev/app/lumbra}
only=${2:-.}
[ -x "$player" ] || { echo "stress-e2e: no player at $player; build it first" >&2; exit 2; }

# shellcheck source=scripts/busy-loops.sh
source scripts/busy-loops.sh
busy_start stress-e2e

failed_runs=0
for run in 1 2 3; do
    log=$(mktemp /tmp/lumbra-stress.XXXXXX)
    tests/e2e/run-e2e.sh "$player" "$only" >"$log" 2>&1
    status=$?
    echo "stress-e2e: run $run: $(tail -n 1 "$log")"
    if [ "$status" -ne 0 ]; then
        failed_runs=$((failed_runs + 1))
        awk '/^--- / { name = $0; text = "" } { text = text "\n" $0 }
             /^    FAILED$/ { print substr(text, 2) }' "$log"
        echo "stress-e2e: the whole log is $log"
    else
        rm -f "$log"
    fi
done
echo "stress-e2e: $((3 - failed_runs)) of 3 runs passed"
[ "$failed_runs" -eq 0 ]
