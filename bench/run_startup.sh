#!/usr/bin/env bash
# Start-up against its floors, in interleaved runs on the end-to-end rig's PulseAudio server:
# launch → first sound for the player and mpg123 (-o pulse), launch → mapped window for the
# player and a bare Qt Widgets window with one combo box (bench/bare_window.cpp). Each run
# starts the three in turn, so a change in the machine's load falls on all of them; the
# figures are the medians over RUNS runs (default 5), printed with the load average.
# The player starts as in bench/compare_players.sh: the file on its command line and in its
# startup folder, play after drop on. Sound and times are read as compare_players.sh reads
# them: the first sample above -60 dBFS on the null sink's monitor, the position at launch from
# the size of the recording, the window polled with xdotool.
#
# Usage: bench/run_startup.sh [build-dir]   (default: a release build in build/bench)
# Needs the benchmark packages: scripts/install-deps.sh bench
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build/bench}")
runs=${RUNS:-5}
if [ $# -lt 1 ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMBRA_TESTS=OFF \
        >/dev/null || exit 1
fi
cmake --build "$build" --target lumbra bare_window -j 6 >/dev/null || exit 1
lumbra=$build/app/lumbra
bare=$build/bench/bare_window
for tool in mpg123 parec pactl xdotool sox lame python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/install-deps.sh bench" >&2; exit 1; }
done

source "$root/tests/e2e/rig.sh"
source "$root/bench/benchrig.sh"
bench_start_rig one
sox -q -n -r 44100 -c 2 -b 16 tone60.wav synth 60 sine 440 vol 0.5
lame --quiet -b 128 tone60.wav one/tone60.mp3
rm -f tone60.wav
pactl set-default-sink nullsink

recording=$work/rec.raw
mapped_ms() { # start
    while [ -z "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)" ] &&
        kill -0 "$pid" 2>/dev/null; do :; done
    echo $(($(record_ms) - $1))
}

# One start of kind; prints "first mapped" (- where it does not apply).
measure() { # kind
    local kind=$1 dir start mapped=- first=-
    dir=$(mktemp -d "$work/cfg.XXXXXX")
    printf '[Lumbra Section]\nInit Path 1=%s\nDragAndDropPlay mode=1\nPlay mode=0\n' \
        "$work/one" >"$dir/lumbra.ini"
    record_start
    start=$(record_ms)
    case $kind in
    lumbra) XDG_CONFIG_HOME=$dir "$lumbra" "$work/one/tone60.mp3" >"$dir/log" 2>&1 & ;;
    mpg123) mpg123 -q -o pulse "$work/one/tone60.mp3" >"$dir/log" 2>&1 & ;;
    bare) "$bare" >"$dir/log" 2>&1 & ;;
    esac
    pid=$!
    [ "$kind" = mpg123 ] || mapped=$(mapped_ms "$start")
    sleep 1.5
    finish
    record_stop
    [ "$kind" = bare ] || first=$(python3 "$root/bench/recording.py" first-sound "$recording" "$start")
    echo "$first $mapped"
}

declare -A first mapped
loads=()
for kind in lumbra mpg123 bare; do measure "$kind" >/dev/null; done # warm
for run in $(seq "$runs"); do
    loads+=("$(cut -d ' ' -f 1 /proc/loadavg)")
    for kind in lumbra mpg123 bare; do
        read -r f m < <(measure "$kind")
        first[$kind]+="$f "
        mapped[$kind]+="$m "
        echo "run $run $kind: first sound $f ms, mapped $m ms" >&2
    done
done
# shellcheck disable=SC2086
{
    echo "| Start-up (PulseAudio, median of $runs interleaved runs, load $(median "${loads[@]}")) | lumbra | mpg123 | bare Qt window |"
    echo "|---|---|---|---|"
    echo "| Start → first sound (ms) | $(median ${first[lumbra]}) | $(median ${first[mpg123]}) | — |"
    echo "| Start → mapped window (ms) | $(median ${mapped[lumbra]}) | — | $(median ${mapped[bare]}) |"
}
