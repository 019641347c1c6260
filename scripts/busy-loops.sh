# shellcheck shell=bash
# Busy loops that load every processor twice over, for the stress scripts: busy_start starts
# them, busy_stop ends them. Sourced; busy_start sets an EXIT trap that ends them however the
# script ends.

busy_pids=()

busy_stop() {
    local pid
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    busy_pids=()
}

# Starts two busy loops per processor and says so, naming the script in $1.
busy_start() {
    trap busy_stop EXIT
    trap 'exit 130' INT TERM
    for _ in $(seq $((2 * $(nproc)))); do
        (while :; do :; done) &
        busy_pids+=($!)
    done
    echo "$1: ${#busy_pids[@]} busy loops beside the suite"
}
