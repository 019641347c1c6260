#!/usr/bin/env bash
# Measures the player against mpg123 and Audacious (headless and with its Qt interface) on the
# end-to-end rig (virtual X server, a session bus, an audio server) and prints the comparison
# table, once per audio server: PulseAudio, and PipeWire through pipewire-pulse. Every figure is
# the median of RUNS runs (default 3); all players are measured in the same run, on the same
# files and the same audio server.
# Timing is read from the null sink's monitor (recorded by parec); exactness from a pipe sink's
# own output, every frame the server renders, which the monitor misses when the server rewinds.
# Every player runs warm: each is started once with its configuration before anything is
# measured. Pause and play come from one resident D-Bus caller (bench/trigger.py: MPRIS for the
# player and Audacious, mpg123's remote-control FIFO), so no process start is timed.
# The figures' arrays are read by the table's rows, which expand them per player (eval in row).
# shellcheck disable=SC2034,SC2016
#
# Usage: bench/compare_players.sh [PATH/TO/lumbra]   (default: a release build in build/bench)
# Needs the benchmark packages: scripts/install-deps.sh bench
# Environment: RUNS (default 3), SERVERS (default "pulseaudio pipewire"), PLAYERS (default
# "lumbra mpg123 aud-headless aud-qt"), FIGURES (default "play gap pause exact folder": which
# measurements to make).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-3}
players=${PLAYERS:-"lumbra mpg123 aud-headless aud-qt"}
figures=${FIGURES:-"play gap pause exact folder"}
servers=${SERVERS:-"pulseaudio pipewire"}
source "$root/bench/benchrig.sh"
bench_lumbra "$@"
analyse() { python3 "$root/bench/recording.py" "$@"; }
for tool in mpg123 audacious parec pactl xdotool sox lame python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/install-deps.sh bench" >&2; exit 1; }
done
# The D-Bus binding is Debian's (python3-dbus), which a python3 of its own earlier on PATH lacks.
dbus_python=
for candidate in python3 /usr/bin/python3; do
    "$candidate" -c "import dbus" 2>/dev/null && { dbus_python=$candidate; break; }
done
[ -n "$dbus_python" ] || { echo "missing python3-dbus: scripts/install-deps.sh bench" >&2; exit 1; }

# One table per audio server, each from a run of its own rig.
read -r -a server_list <<<"$servers"
if [ "${#server_list[@]}" -gt 1 ]; then
    for server in "${server_list[@]}"; do
        echo "## $server"
        SERVERS=$server "${BASH_SOURCE[0]}" "$lumbra"
        echo
    done
    exit 0
fi
rig_server=${server_list[0]}
source "$root/tests/e2e/rig.sh"
bench_start_rig one two rates sweep big
trigger_pid=
pipe_pid=
cleanup() {
    exec 4>&- 5<&-
    [ -z "$trigger_pid" ] || kill "$trigger_pid" 2>/dev/null
    [ -z "$pipe_pid" ] || kill "$pipe_pid" 2>/dev/null
    bench_cleanup
}
trap cleanup EXIT

# The files: a 60 s tone at 128 kbps; two 2 s tones that run to their last sample, both at
# 44.1 kHz, and again with the second at 48 kHz; an 8 s linear sweep from 1000 Hz rising 1000 Hz
# a second, and its decode as the reference for exactness; a folder of 100,000 names.
encode() { # name seconds rate synth-args...
    local name=$1 seconds=$2 rate=$3
    shift 3
    sox -q -n -r "$rate" -c 2 -b 16 "$name.wav" synth "$seconds" "$@" vol 0.5
    lame --quiet -b 128 "$name.wav" "$name.mp3"
    rm -f "$name.wav"
}
encode one/tone60 60 44100 sine 440
encode two/a 2 44100 sine 440
encode two/b 2 44100 sine 660
encode rates/a 2 44100 sine 440
encode rates/b 2 48000 sine 660
encode warm 4 44100 sine 330
analyse write-sweep sweep/sweep.wav 1000 1000 8
lame --quiet -b 128 sweep/sweep.wav sweep/sweep.mp3
rm -f sweep/sweep.wav
mpg123 -q -s sweep/sweep.mp3 >sweep.ref.raw
python3 -c "
import os
for n in range(100000):
    open(os.path.join('big', 'Track %06d - Title.mp3' % n), 'w').close()
"

# The pipe sink: every frame the server renders for it, read into one growing file. On
# PulseAudio it keeps time by the system clock, as a sound card would.
mkfifo "$work/pipe.fifo"
cat "$work/pipe.fifo" >"$work/pipe.raw" &
pipe_pid=$!
pipe_options="sink_name=pipesink file=$work/pipe.fifo format=s16le rate=44100 channels=2"
[ "$rig_server" = pulseaudio ] && pipe_options+=" use_system_clock_for_timing=yes"
# shellcheck disable=SC2086
pactl load-module module-pipe-sink $pipe_options >/dev/null ||
    { echo "the audio server ($rig_server) loads no pipe sink" >&2; exit 1; }
pactl set-default-sink nullsink

recording=$work/rec.raw
: >"$recording"

# The resident caller: a command in, the recording's position at the moment it went out back.
mkfifo "$work/trigger.in" "$work/trigger.out"
"$dbus_python" "$root/bench/trigger.py" "$work/trigger.in" "$work/trigger.out" "$recording" \
    2>>"$work/trigger.log" &
trigger_pid=$!
exec 4>"$work/trigger.in" 5<"$work/trigger.out"
trigger() {
    local answer
    echo "$*" >&4
    read -r answer <&5
    echo "$answer"
}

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

# Each player's configuration folder. Audacious keeps one per interface for the whole run, built
# by its warm-up start; the player gets a profile per measurement (below), as its settings are
# what is measured; mpg123 has none.
aud_home() { echo "$work/home-$1"; }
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
# The configuration folder for a measurement: for the player a profile with a startup folder,
# play after drop on and the given play mode.
config_for() { # kind folder play-mode
    local dir
    case $1 in
    aud-*) aud_home "$1"; return ;;
    esac
    dir=$(mktemp -d "$work/cfg.XXXXXX")
    printf '[Lumbra Section]\nInit Path 1=%s\nDragAndDropPlay mode=1\nPlay mode=%s\n' \
        "$2" "$3" >"$dir/lumbra.ini"
    echo "$dir"
}
bar_window() {
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1
}
bus_name() {
    case $1 in
    lumbra) echo org.mpris.MediaPlayer2.lumbra ;;
    aud-*) echo org.mpris.MediaPlayer2.audacious ;;
    esac
}

# The first start of each player, as a user's first start: Audacious builds its plugin registry
# and configuration and saves them when it quits.
warm_up() { # kind
    local kind=$1 dir
    case $kind in aud-*) mkdir -p "$(aud_home "$kind")" ;; esac
    dir=$(config_for "$kind" "$work" 0)
    launch "$kind" "$dir" "$work/warm.mp3"
    sleep 3
    case $kind in
    aud-*)
        [ "$(trigger owned "$(bus_name "$kind")")" = yes ] ||
            echo "warning: $kind has no MPRIS name on the bus" >&2
        trigger quit "$(bus_name "$kind")" >/dev/null
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        ;;
    esac
    finish
}

declare -A cpu mem first mapped wake_play gap gap_rate pause_off play_on wake_first wake_after
declare -A lost_start skipped lost_end folder_time folder_mem

# CPU, peak memory, wake-ups and first sound: one 60 s file played from the start.
measure_play() { # kind
    local kind=$1 c m f w p dir start c5 s5 s55
    c=() m=() f=() w=() p=()
    for _ in $(seq "$runs"); do
        dir=$(config_for "$kind" "$work/one" 0)
        record_start
        start=$(record_ms)
        launch "$kind" "$dir" "$work/one/tone60.mp3"
        if [ "$kind" = lumbra ] || [ "$kind" = aud-qt ]; then
            while [ -z "$(bar_window)" ] && kill -0 "$pid" 2>/dev/null; do :; done
            w+=("$(($(record_ms) - start))")
        fi
        sleep 5
        c5=$(cpu_seconds "$pid")
        switches "$pid" >"$work/p5"
        sleep 50
        c+=("$(awk -v a="$c5" -v b="$(cpu_seconds "$pid")" 'BEGIN {printf "%.2f", b - a}')")
        switches "$pid" >"$work/p55"
        p+=("$(wakeups_per_second "$work/p5" "$work/p55" 50)")
        m+=("$(awk -v k="$(peak_kb "$pid")" 'BEGIN {printf "%.1f", k / 1024}')")
        finish
        record_stop
        f+=("$(analyse first-sound "$recording" "$start")")
    done
    cpu[$kind]=$(median "${c[@]}")
    mem[$kind]=$(median "${m[@]}")
    first[$kind]=$(median "${f[@]}")
    wake_play[$kind]=$(median "${p[@]}")
    [ ${#w[@]} -eq 0 ] || mapped[$kind]=$(median "${w[@]}")
}

# Silence between two tracks played in order: at one rate, and from 44.1 kHz to 48 kHz.
measure_gap() {
    local kind=$1 g r dir folder
    g=() r=()
    for _ in $(seq "$runs"); do
        for folder in two rates; do
            dir=$(config_for "$kind" "$work/$folder" 2)
            record_start
            launch "$kind" "$dir" "$work/$folder/a.mp3" "$work/$folder/b.mp3"
            sleep 5.5
            finish
            record_stop
            if [ $folder = two ]; then
                g+=("$(analyse longest-gap "$recording")")
            else
                r+=("$(analyse longest-gap "$recording")")
            fi
        done
    done
    gap[$kind]=$(median "${g[@]}")
    gap_rate[$kind]=$(median "${r[@]}")
}

# Pause and play through the resident caller: MPRIS PlayPause and Play, or mpg123's PAUSE
# (a toggle) on its remote-control FIFO. Each prints the recording's position at the call.
pause_command() {
    case $1 in
    mpg123) trigger write "$work/ctl" PAUSE ;;
    *) trigger mpris "$(bus_name "$1")" PlayPause ;;
    esac
}
play_command() {
    case $1 in
    mpg123) trigger write "$work/ctl" PAUSE ;;
    *) trigger mpris "$(bus_name "$1")" Play ;;
    esac
}
# Starts the sweep in the player; mpg123 through its remote control, which pause and play use.
launch_sweep() { # kind dir
    if [ "$1" = mpg123 ]; then
        rm -f "$work/ctl"
        mkfifo "$work/ctl"
        mpg123 -q -R -o pulse <"$work/ctl" >"$2/log" 2>&1 &
        pid=$!
        exec 3>"$work/ctl"
        echo "LOAD $work/sweep/sweep.mp3" >&3
    else
        launch "$1" "$2" "$work/sweep/sweep.mp3"
    fi
}
end_sweep() { # kind
    [ "$1" = mpg123 ] && exec 3>&-
    finish
}

# How soon the sound stops and comes back, and wake-ups while paused (on the null sink).
measure_pause() {
    local kind=$1 off on w1 w2 dir paused resumed
    off=() on=() w1=() w2=()
    for _ in $(seq "$runs"); do
        dir=$(config_for "$kind" "$work/sweep" 0)
        record_start
        launch_sweep "$kind" "$dir"
        sleep 3
        [ "$kind" = mpg123 ] || trigger owned "$(bus_name "$kind")" >/dev/null
        paused=$(pause_command "$kind")
        switches "$pid" >"$work/s0"
        sleep 5
        switches "$pid" >"$work/s5"
        sleep 5
        switches "$pid" >"$work/s10"
        resumed=$(play_command "$kind")
        sleep 6
        end_sweep "$kind"
        record_stop
        off+=("$(analyse silence "$recording" "$paused")")
        on+=("$(analyse first-sound "$recording" "$resumed")")
        w1+=("$(wakeups_per_second "$work/s0" "$work/s5" 5)")
        w2+=("$(wakeups_per_second "$work/s5" "$work/s10" 5)")
    done
    pause_off[$kind]=$(median "${off[@]}")
    play_on[$kind]=$(median "${on[@]}")
    wake_first[$kind]=$(median "${w1[@]}")
    wake_after[$kind]=$(median "${w2[@]}")
}

# Exactness on the pipe sink: the sweep played from its start, paused after 3 s for 2 s, and
# played to its end; what the sink rendered against the file's reference decode, in frames.
measure_exact() {
    local kind=$1 ls sk le dir from parts
    ls=() sk=() le=()
    for _ in $(seq "$runs"); do
        dir=$(config_for "$kind" "$work/sweep" 0)
        from=$(stat -c %s "$work/pipe.raw")
        export PULSE_SINK=pipesink
        launch_sweep "$kind" "$dir"
        unset PULSE_SINK
        sleep 3
        [ "$kind" = mpg123 ] || trigger owned "$(bus_name "$kind")" >/dev/null
        pause_command "$kind" >/dev/null
        sleep 2
        play_command "$kind" >/dev/null
        sleep 7.5
        end_sweep "$kind"
        sleep 0.5
        tail -c +$((from / 4 * 4 + 1)) "$work/pipe.raw" >"$work/exact.raw"
        read -r -a parts <<<"$(analyse exact "$work/exact.raw" "$work/sweep.ref.raw")"
        if [ "${#parts[@]}" -eq 3 ]; then
            ls+=("${parts[0]}")
            sk+=("${parts[1]}")
            le+=("${parts[2]}")
        fi
    done
    lost_start[$kind]=$(median "${ls[@]}")
    skipped[$kind]=$(median "${sk[@]}")
    lost_end[$kind]=$(median "${le[@]}")
}

# The 100,000-name folder: time to the mapped window, and peak memory once it is idle.
measure_folder() {
    local kind=$1 t m dir begin
    t=() m=()
    [ "$kind" = lumbra ] || [ "$kind" = aud-qt ] || return 0
    for _ in $(seq "$runs"); do
        dir=$(config_for "$kind" "$work/big" 0)
        [ "$kind" = lumbra ] && sed -i 's/DragAndDropPlay mode=1/DragAndDropPlay mode=0/' "$dir/lumbra.ini"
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
    echo "warming up $kind ($rig_server)" >&2
    warm_up "$kind"
done
for kind in $players; do
    echo "measuring $kind ($rig_server)" >&2
    for figure in $figures; do
        "measure_$figure" "$kind"
    done
done

# CPU against mpg123's in the same run.
cpu_ratio() { # kind
    if [ -z "${cpu[$1]:-}" ] || [ -z "${cpu[mpg123]:-}" ]; then
        echo —
        return
    fi
    awk -v a="${cpu[$1]}" -v b="${cpu[mpg123]}" 'BEGIN {if (a == "-" || b == "-" || b == 0) print "—"; else printf "%.2f", a / b}'
}
row() { # title printf-format-per-player
    local format=$2 kind line="| $1 |"
    for kind in $players; do
        # shellcheck disable=SC2059
        line+=" $(eval "printf -- \"$format\"") |"
    done
    echo "$line"
}
header="| Figure ($rig_server, RUNS=$runs) |"
rule="|---|"
for kind in $players; do
    header+=" $kind |"
    rule+="---|"
done
echo "$header"
echo "$rule"
row "CPU seconds, 50 s of steady play (5 s to 55 s of a 60 s 128 kbps file)" '${cpu[$kind]:-—}'
row "CPU against mpg123's" '$(cpu_ratio "$kind")'
row "Peak resident memory playing one track (MB)" '${mem[$kind]:-—}'
row "Start → first sound (ms)" '${first[$kind]:-—}'
row "Start → mapped window, same runs (ms)" '${mapped[$kind]:-—}'
row "Pause → silence; play → sound (ms)" '${pause_off[$kind]:-—}; ${play_on[$kind]:-—}'
row "Frames lost at the first play; skipped (− repeated) at the resume; lost at the end (pipe sink)" '${lost_start[$kind]:-—}; ${skipped[$kind]:-—}; ${lost_end[$kind]:-—}'
row "Silence between two tracks in order: one rate; 44.1 → 48 kHz (ms)" '${gap[$kind]:-—}; ${gap_rate[$kind]:-—}'
row "Wake-ups per second while playing" '${wake_play[$kind]:-—}'
row "Wake-ups per second while paused: first 5 s; next 5 s" '${wake_first[$kind]:-—}; ${wake_after[$kind]:-—}'
row "100,000-track folder: time to the mapped window (s); memory (MB)" '${folder_time[$kind]:-—}; ${folder_mem[$kind]:-—}'
