#!/usr/bin/env bash
# Peak resident memory (VmHWM) of the player playing a 60 s tone from its startup folder on the
# end-to-end rig's PulseAudio, against a bare Qt Widgets window with one combo box
# (bench/bare_window.cpp), read 15 s after each launch. Every player binary given is measured
# in the same run, interleaved with the bare window; medians of RUNS runs (default 3). With
# SMAPS=1, the resident kilobytes of each mapping (libraries, heap, stacks, fonts) of the last
# run of each are printed too, largest first.
#
# Usage: bench/memory.sh BARE_WINDOW LUMBRA [LUMBRA...]
#   (a release build: cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DLUMBRA_TESTS=OFF;
#    cmake --build build/bench --target lumbra bare_window)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-3}
[ $# -ge 2 ] || { echo "usage: $0 BARE_WINDOW LUMBRA [LUMBRA...]" >&2; exit 2; }
bare=$(realpath "$1")
shift
players=()
for player in "$@"; do players+=("$(realpath "$player")"); done

source "$root/tests/e2e/rig.sh"
source "$root/bench/benchrig.sh"
bench_start_rig one
sox -q -n -r 44100 -c 2 -b 16 tone.wav synth 60 sine 440 vol 0.5
lame --quiet -b 128 tone.wav one/tone60.mp3
rm -f tone.wav

peak_mb() { awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
# Resident kilobytes by mapping: the file's name, or the kind of anonymous memory.
by_mapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / {name = ($6 == "" ? "[anonymous]" : $6); next}
         /^Rss:/ {rss[name] += $2}
         END {for (n in rss) if (rss[n] >= 64) printf "%8d kB  %s\n", rss[n], n}' \
        "/proc/$1/smaps" | sort -rn
}

declare -A peaks
loads=()
for _ in $(seq "$runs"); do
    for index in bare "${!players[@]}"; do
        dir=$(mktemp -d "$work/cfg.XXXXXX")
        printf '[Lumbra Section]\nInit Path 1=%s\nDragAndDropPlay mode=1\nPlay mode=0\n' \
            "$work/one" >"$dir/lumbra.ini"
        loads+=("$(cut -d' ' -f1 /proc/loadavg)")
        if [ "$index" = bare ]; then
            "$bare" >"$dir/log" 2>&1 &
        else
            XDG_CONFIG_HOME=$dir "${players[index]}" >"$dir/log" 2>&1 &
        fi
        pid=$!
        sleep 15
        peaks[$index]+=" $(peak_mb "$pid")"
        [ "${SMAPS:-0}" = 1 ] && by_mapping "$pid" >"$work/smaps.$index"
        finish
    done
done
echo "Median of $runs runs, interleaved; $(bench_loads)"
echo
# shellcheck disable=SC2086
base=$(median ${peaks[bare]})
echo "| Binary | Peak RSS (MB) | Above the bare window (MB) | Runs |"
echo "|---|---|---|---|"
echo "| bare Qt window | $base | | ${peaks[bare]# } |"
for index in "${!players[@]}"; do
    # shellcheck disable=SC2086
    peak=$(median ${peaks[$index]})
    echo "| ${players[index]} | $peak | $(awk -v a="$peak" -v b="$base" 'BEGIN {printf "%.1f", a - b}') | ${peaks[$index]# } |"
done
if [ "${SMAPS:-0}" = 1 ]; then
    for index in bare "${!players[@]}"; do
        echo
        echo "Resident by mapping, $index:"
        head -n 40 "$work/smaps.$index"
    done
fi
