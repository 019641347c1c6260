#!/usr/bin/env bash
# Measures the player against mpg123 and Audacious (headless and with its Qt interface) on the
# end-to-end rig (virtual X server, PulseAudio null sink recorded by parec) and prints the
# comparison table. Every figure is the median of RUNS runs (default 3); all players are
# measured in the same run, on the same files and the same audio server.
# The figures' arrays are read by the table's rows, which expand them per player (eval in row).
# shellcheck disable=SC2034,SC2016
#
# Usage: bench/compare_players.sh [PATH/TO/lumbra]   (default: a release build in build/bench)
# Needs the benchmark packages: scripts/install-deps.sh bench
# Environment: RUNS (default 3), PLAYERS (default "lumbra mpg123 aud-headless aud-qt"),
# FIGURES (default "play gap pause folder": which measurements to make).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-3}
players=${PLAYERS:-"lumbra mpg123 aud-headless aud-qt"}
figures=${FIGURES:-"play gap pause folder"}
if [ $# -ge 1 ]; then
    lumbra=$(realpath "$1")
else
    cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DLUMBRA_TESTS=OFF >/dev/null || exit 1
    cmake --build "$root/build/bench" --target lumbra >/dev/null || exit 1
    lumbra=$root/build/bench/app/lumbra
fi
analyse() { python3 "$root/bench/recording.py" "$@"; }
for tool in mpg123 audacious parec xdotool sox lame python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/install-deps.sh bench" >&2; exit 1; }
done

source "$root/tests/e2e/rig.sh"
trap rig_stop EXIT
rig_start
work=$rig_dir/bench
mkdir -p "$work/one" "$work/two" "$work/sweep" "$work/big"
cd "$work" || exit 1

# The files: a 60 s tone at 128 kbps; two 2 s tones that run to their last sample; an 8 s linear
# sweep from 1000 Hz rising 1000 Hz a second; a folder of 100,000 names.
encode() { # name seconds synth-args...
    local name=$1 seconds=$2
    shift 2
    sox -q -n -r 44100 -c 2 -b 16 "$name.wav" synth "$seconds" "$@" vol 0.5
    lame --quiet -b 128 "$name.wav" "$name.mp3"
    rm -f "$name.wav"
}
encode one/tone60 60 sine 440
encode two/a 2 sine 440
encode two/b 2 sine 660
analyse write-sweep sweep/sweep.wav 1000 1000 8
lame --quiet -b 128 sweep/sweep.wav sweep/sweep.mp3
rm -f sweep/sweep.wav
python3 -c "
import os
for n in range(100000):
    open(os.path.join('big', 'Track %06d - Title.mp3' % n), 'w').close()
"

recording=$work/rec.raw
rec_pid=
record_start() {
    : >"$recording"
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 \
        --latency-msec=10 >"$recording" &
    rec_pid=$!
    # A fresh monitor gives nothing for a while; wait until the recording grows.
    for _ in $(seq 100); do [ -s "$recording" ] && break; sleep 0.05; done
    sleep 0.5
}
record_stop() { kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; }
# Where the recording is now, in milliseconds.
record_ms() { echo $(($(stat -c %s "$recording") * 1000 / 176400)); }

# CPU seconds (user + system) the process has used.
cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat"
}
peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
# Context switches of each of the process's threads, one "thread count" line each: each switch is
# a wake-up.
switches() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v tid="${task##*/}" '/voluntary_ctxt_switches/ {sum += $2} END {print tid, sum + 0}' \
            "$task/status" 2>/dev/null
    done
}
# Wake-ups per second between two snapshots: threads that ended in between are not counted.
wakeups_per_second() { # before-file after-file seconds
    awk -v seconds="$3" 'NR == FNR {before[$1] = $2; next} {sum += $2 - before[$1]}
        END {printf "%.1f", sum / seconds}' "$1" "$2"
}
median() { printf '%s\n' "$@" | grep -v '^-$' | sort -g | awk '{a[NR] = $1} END {if (NR == 0) print "-"; else print a[int((NR + 1) / 2)]}'; }

pid=
launch() { # kind config-dir file...
    local kind=$1 dir=$2
    shift 2
    case $kind in
    lumbra) XDG_CONFIG_HOME=$dir "$lumbra" >"$dir/log" 2>&1 & ;;
    mpg123) mpg123 -q -o pulse "$@" >"$dir/log" 2>&1 & ;;
    aud-headless) HOME=$dir XDG_CONFIG_HOME=$dir audacious -H "$@" >"$dir/log" 2>&1 & ;;
    aud-qt) HOME=$dir XDG_CONFIG_HOME=$dir audacious -Q "$@" >"$dir/log" 2>&1 & ;;
    esac
    pid=$!
}
finish() { kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=; }
# A profile folder for the player: a startup folder, play after drop on, the given play mode.
lumbra_config() { # folder play-mode
    local dir
    dir=$(mktemp -d "$work/cfg.XXXXXX")
    printf '[Lumbra Section]\nInit Path 1=%s\nDragAndDropPlay mode=1\nPlay mode=%s\n' \
        "$1" "$2" >"$dir/lumbra.ini"
    echo "$dir"
}
bar_window() {
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1
}
click_bar() { # control centre in dialog units across the bar's 159
    local window
    window=$(bar_window)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + WIDTH * $1 / 159)) $((Y + HEIGHT / 2)) click 1
}

declare -A cpu mem first mapped gap pause_off play_on wake_first wake_after lost skip folder_time folder_mem

# CPU, peak memory and first sound: one 60 s file played from the start.
measure_play() { # kind
    local kind=$1 c m f w dir start c5
    c=() m=() f=() w=()
    for _ in $(seq "$runs"); do
        dir=$(lumbra_config "$work/one" 0)
        record_start
        start=$(record_ms)
        launch "$kind" "$dir" "$work/one/tone60.mp3"
        if [ "$kind" = lumbra ] || [ "$kind" = aud-qt ]; then
            while [ -z "$(bar_window)" ] && kill -0 "$pid" 2>/dev/null; do :; done
            w+=("$(($(record_ms) - start))")
        fi
        sleep 5
        c5=$(cpu_seconds "$pid")
        sleep 50
        c+=("$(awk -v a="$c5" -v b="$(cpu_seconds "$pid")" 'BEGIN {printf "%.2f", b - a}')")
        m+=("$(awk -v k="$(peak_kb "$pid")" 'BEGIN {printf "%.1f", k / 1024}')")
        finish
        record_stop
        f+=("$(analyse first-sound "$recording" "$start")")
    done
    cpu[$kind]=$(median "${c[@]}")
    mem[$kind]=$(median "${m[@]}")
    first[$kind]=$(median "${f[@]}")
    [ ${#w[@]} -eq 0 ] || mapped[$kind]=$(median "${w[@]}")
}

# Silence between two tracks played in order.
measure_gap() {
    local kind=$1 g dir
    g=()
    for _ in $(seq "$runs"); do
        dir=$(lumbra_config "$work/two" 2)
        record_start
        launch "$kind" "$dir" "$work/two/a.mp3" "$work/two/b.mp3"
        sleep 5.5
        finish
        record_stop
        g+=("$(analyse longest-gap "$recording")")
    done
    gap[$kind]=$(median "${g[@]}")
}

# Pause and play: how soon the sound stops and comes back, wake-ups while paused, and the sweep
# heard against the file.
pause_command() { # kind dir
    case $1 in
    lumbra) click_bar 31 ;;
    mpg123) echo PAUSE >&3 ;;
    aud-*) HOME=$2 XDG_CONFIG_HOME=$2 audacious --pause ;;
    esac
}
play_command() {
    case $1 in
    lumbra) click_bar 12 ;;
    mpg123) echo PAUSE >&3 ;;
    aud-*) HOME=$2 XDG_CONFIG_HOME=$2 audacious --play ;;
    esac
}
measure_pause() {
    local kind=$1 off on w1 w2 l s dir paused resumed sweep_figures
    off=() on=() w1=() w2=() l=() s=()
    for _ in $(seq "$runs"); do
        dir=$(lumbra_config "$work/sweep" 0)
        record_start
        if [ "$kind" = mpg123 ]; then
            rm -f "$work/ctl"
            mkfifo "$work/ctl"
            mpg123 -q -R -o pulse <"$work/ctl" >"$dir/log" 2>&1 &
            pid=$!
            exec 3>"$work/ctl"
            echo "LOAD $work/sweep/sweep.mp3" >&3
        else
            launch "$kind" "$dir" "$work/sweep/sweep.mp3"
        fi
        sleep 3
        paused=$(record_ms)
        pause_command "$kind" "$dir"
        switches "$pid" >"$work/s0"
        sleep 5
        switches "$pid" >"$work/s5"
        sleep 5
        switches "$pid" >"$work/s10"
        resumed=$(record_ms)
        play_command "$kind" "$dir"
        sleep 7
        [ "$kind" = mpg123 ] && exec 3>&-
        finish
        record_stop
        off+=("$(analyse silence "$recording" "$paused")")
        on+=("$(analyse first-sound "$recording" "$resumed")")
        w1+=("$(wakeups_per_second "$work/s0" "$work/s5" 5)")
        w2+=("$(wakeups_per_second "$work/s5" "$work/s10" 5)")
        read -r -a sweep_figures <<<"$(analyse sweep "$recording" 1000 1000 8 "$paused")"
        if [ "${#sweep_figures[@]}" -ge 3 ]; then
            l+=("${sweep_figures[0]}/${sweep_figures[1]}")
            s+=("${sweep_figures[2]}")
        fi
    done
    pause_off[$kind]=$(median "${off[@]}")
    play_on[$kind]=$(median "${on[@]}")
    wake_first[$kind]=$(median "${w1[@]}")
    wake_after[$kind]=$(median "${w2[@]}")
    lost[$kind]="$(median "${l[@]%%/*}"); $(median "${l[@]##*/}")"
    skip[$kind]=$(median "${s[@]}")
}

# The 100,000-name folder: time to the mapped window, and peak memory once it is idle.
measure_folder() {
    local kind=$1 t m dir begin
    t=() m=()
    [ "$kind" = lumbra ] || [ "$kind" = aud-qt ] || return 0
    for _ in $(seq "$runs"); do
        dir=$(lumbra_config "$work/big" 0)
        sed -i 's/DragAndDropPlay mode=1/DragAndDropPlay mode=0/' "$dir/lumbra.ini"
        begin=$(date +%s%N)
        launch "$kind" "$dir" "$work/big"
        while [ -z "$(bar_window)" ] && kill -0 "$pid" 2>/dev/null; do :; done
        t+=("$(awk -v a="$begin" -v b="$(date +%s%N)" 'BEGIN {printf "%.2f", (b - a) / 1e9}')")
        sleep 8
        m+=("$(awk -v k="$(peak_kb "$pid")" 'BEGIN {printf "%.0f", k / 1024}')")
        finish
    done
    folder_time[$kind]=$(median "${t[@]}")
    folder_mem[$kind]=$(median "${m[@]}")
}

for kind in $players; do
    echo "measuring $kind" >&2
    for figure in $figures; do
        "measure_$figure" "$kind"
    done
done

row() { # title printf-format-per-player
    local format=$2 kind line="| $1 |"
    for kind in $players; do
        # shellcheck disable=SC2059
        line+=" $(eval "printf -- \"$format\"") |"
    done
    echo "$line"
}
header="| Figure |"
rule="|---|"
for kind in $players; do
    header+=" $kind |"
    rule+="---|"
done
echo "$header"
echo "$rule"
row "CPU seconds to play a 60 s 128 kbps file, steady part (5 s to 55 s)" '${cpu[$kind]:-—}'
row "Peak resident memory (MB)" '${mem[$kind]:-—}'
row "Start → first sound (ms)" '${first[$kind]:-—}'
row "Start → mapped window, same runs (ms)" '${mapped[$kind]:-—}'
row "Silence between two tracks played in order (ms)" '${gap[$kind]:-—}'
row "Pause → silence; play → sound (ms)" '${pause_off[$kind]:-—}; ${play_on[$kind]:-—}'
row "Wake-ups per second while paused: first 5 s; next 5 s" '${wake_first[$kind]:-—}; ${wake_after[$kind]:-—}'
row "Audio lost at a track's start; at its end; skipped at resume (ms)" '${lost[$kind]:-—}; ${skip[$kind]:-—}'
row "100,000-track folder: time to the mapped window (s); memory (MB)" '${folder_time[$kind]:-—}; ${folder_mem[$kind]:-—}'
