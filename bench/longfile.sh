#!/usr/bin/env bash
# A 10-hour MP3 without the encoder's header against a 3-minute one, in the player on the
# end-to-end rig (virtual X server, a session bus, PulseAudio): the CPU the process has used 5 s
# after its launch (the file plays from its startup folder), then how long MPRIS takes to answer
# a Get of the track's Metadata (which asks the device for the length) and a SetPosition (a seek
# on the device), and the length MPRIS tells. Medians of RUNS runs (default 3), each file in
# turn within a run. Prints the machine's load beside the figures.
#
# Usage: bench/longfile.sh [PATH/TO/lumbra]   (default: a release build in build/bench)
# Needs the benchmark packages (scripts/install-deps.sh bench) and about 600 MB in /tmp.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-3}
source "$root/bench/benchrig.sh"
bench_lumbra "$@"
dbus_python=
for candidate in python3 /usr/bin/python3; do
    "$candidate" -c "import dbus" 2>/dev/null && { dbus_python=$candidate; break; }
done
[ -n "$dbus_python" ] || { echo "missing python3-dbus: scripts/install-deps.sh bench" >&2; exit 1; }
timing() { "$dbus_python" "$root/bench/mpris_timing.py" org.mpris.MediaPlayer2.lumbra "$@"; }

source "$root/tests/e2e/rig.sh"
bench_start_rig short long

# One minute of a sweep at 128 kbps without the encoder's header (lame -t), three times for the
# 3-minute file and 600 times for the 10-hour one (576 MB).
sox -q -n -r 44100 -c 2 -b 16 minute.wav synth 60 sine 200-2000 vol 0.5
lame --quiet -b 128 -t minute.wav minute.mp3
for _ in 1 2 3; do cat minute.mp3; done >short/three-minutes.mp3
for _ in $(seq 600); do cat minute.mp3; done >long/ten-hours.mp3
rm -f minute.wav minute.mp3
cat long/ten-hours.mp3 >/dev/null # in the page cache, as the short one is

cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat"; }

# Each figure's runs, space-separated, by file.
declare -A cpu get seek length landed
loads=()
for _ in $(seq "$runs"); do
    for kind in short long; do
        dir=$(mktemp -d "$work/cfg.XXXXXX")
        printf '[Lumbra Section]\nInit Path 1=%s\nDragAndDropPlay mode=1\nPlay mode=0\n' \
            "$work/$kind" >"$dir/lumbra.ini"
        loads+=("$(cut -d' ' -f1 /proc/loadavg)")
        XDG_CONFIG_HOME=$dir "$lumbra" >"$dir/log" 2>&1 &
        pid=$!
        sleep 5
        cpu[$kind]+=" $(cpu_seconds "$pid")"
        get[$kind]+=" $(timing get 30)"
        length[$kind]+=" $(timing length)"
        most=170
        [ "$kind" = long ] && most=35000
        read -r seek_ms seek_landed <<<"$(timing seek 10 "$most")"
        seek[$kind]+=" $seek_ms"
        landed[$kind]+=" $seek_landed"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=
    done
done
# shellcheck disable=SC2086 # the runs are split into words on purpose
for kind in short long; do
    cpu[$kind]=$(median ${cpu[$kind]})
    get[$kind]=$(median ${get[$kind]})
    seek[$kind]=$(median ${seek[$kind]})
    length[$kind]=$(median ${length[$kind]})
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
echo "Median of $runs runs; $(bench_loads)"
echo
echo "| Figure | 3-minute file | 10-hour file | ratio |"
echo "|---|---|---|---|"
echo "| CPU seconds, launch to 5 s | ${cpu[short]} | ${cpu[long]} | $(ratio "${cpu[long]}" "${cpu[short]}") |"
echo "| MPRIS Get(Metadata) answered (ms) | ${get[short]} | ${get[long]} | $(ratio "${get[long]}" "${get[short]}") |"
echo "| MPRIS SetPosition (a seek) answered (ms) | ${seek[short]} | ${seek[long]} | $(ratio "${seek[long]}" "${seek[short]}") |"
echo "| Seeks that landed, each run | ${landed[short]# } | ${landed[long]# } | |"
echo "| Length told over MPRIS after 5 s (ms) | ${length[short]} | ${length[long]} | |"
