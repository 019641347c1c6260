#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the fuzz preset) and runs each for a bounded time,
# starting from its committed seed corpus. Fails on any finding: a crash, a broken property, a
# sanitizer report, a leak, a hang or an input that runs out of memory. The findings are kept in
# build/fuzz/findings. Prints the executions each target ran and their total.
#   FUZZ_SECONDS  seconds per target (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${FUZZ_SECONDS:-20}
targets=(mcicommand profile mp3decoder instancemessage tags playlistreader)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_JOBS:-4}"

findings=$root/build/fuzz/findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

total=0
failed=()
for target in "${targets[@]}"; do
    # New inputs go to a scratch folder, so the committed seeds stay as they are.
    mkdir -p "$work/$target"
    log=$work/$target.log
    status=0
    "$root/build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        "$work/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    runs=${runs:-0}
    total=$((total + runs))
    if [ "$status" -ne 0 ]; then
        failed+=("$target")
        echo "${target}_fuzzer: FINDING (exit $status) after $runs executions; the end of its log:"
        tail -n 40 "$log"
    else
        echo "${target}_fuzzer: $runs executions in ${seconds} s, no finding"
    fi
done

echo "fuzz executions in all: $total"
if [ ${#failed[@]} -ne 0 ]; then
    echo "findings in: ${failed[*]} (inputs in $findings)"
    exit 1
fi
