#!/usr/bin/env bash
# Measures the player against mpg123 and Audacious (headless and with its Qt interface) on the
# end-to-end rig (virtual X server, a session bus, an audio server) and prints the comparison
# table, once per audio server: PulseAudio, and PipeWire through pipewire-pulse. Every figure is
# the median of RUNS runs (default 3), interleaved: each run measures every player in turn, on
# the same files and the same audio server, and the load average at each launch is printed.
# Timing is read from the null sink's monitor (recorded by parec); exactness from a pipe sink's
# own output, every frame the server renders, which the monitor misses when the server rewinds.
# CPU and wake-ups are measured twice: with the recorder on the sink, and with nothing
# recording it.
# Every player runs warm: each is started once with its configuration before anything is
# measured. Pause and play come from one resident D-Bus caller (bench/trigger.py: MPRIS for the
# player and Audacious, mpg123's remote-control FIFO), so no process start is timed. The
# 100,000-track start is timed by a D-Bus client of its own (bench/folderstart.py) against
# `find | sort` of the same folder just before.
# The figures' arrays are read by the table's rows, which expand them per player (eval in row).
# shellcheck disable=SC2034,SC2016
#
# Usage: bench/compare_players.sh [PATH/TO/lumbra]   (default: a release build in build/bench)
# Needs the benchmark packages: scripts/install-deps.sh bench
# Environment: RUNS (default 3), SERVERS (default "pulseaudio pipewire"), PLAYERS (default
# "lumbra mpg123 aud-headless aud-qt"), FIGURES (default "play quiet gap pause exact folder":
# which measurements to make).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-3}
players=${PLAYERS:-"lumbra mpg123 aud-headless aud-qt"}
figures=${FIGURES:-"play quiet gap pause exact folder"}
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

# Each figure's runs, one word per run, "-" where a run gave nothing; medians at the end.
declare -A cpu mem first mapped wake_play cpu_quiet wake_quiet gap gap_rate pause_off play_on
declare -A wake_first wake_after lost_start skipped lost_end find_ms answer_ms last_ms get_max
declare -A folder_mem
note() { # array kind value
    local -n figure=$1
    figure[$2]+=" ${3:--}"
}
cpu_between() { # before after
    awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", b - a}'
}

# CPU and wake-ups from 5 s to 55 s of the 60 s file the player launched has started; noted
# under the names given.
steady_play() { # kind cpu-name wakeups-name
    local c5
    sleep 5
    c5=$(cpu_seconds "$pid")
    switches "$pid" >"$work/p5"
    sleep 50
    note "$2" "$1" "$(cpu_between "$c5" "$(cpu_seconds "$pid")")"
    switches "$pid" >"$work/p55"
    note "$3" "$1" "$(wakeups_per_second "$work/p5" "$work/p55" 50)"
}

# One 60 s file played from the start: CPU, wake-ups and peak memory, and the first sound and
# mapped window (with the recorder on the sink).
measure_play() { # kind
    local kind=$1 dir start
    dir=$(config_for "$kind" "$work/one" 0)
    record_start
    start=$(record_ms)
    launch "$kind" "$dir" "$work/one/tone60.mp3"
    if [ "$kind" = lumbra ] || [ "$kind" = aud-qt ]; then
        while [ -z "$(bar_window)" ] && kill -0 "$pid" 2>/dev/null; do :; done
        note mapped "$kind" "$(($(record_ms) - start))"
    fi
    steady_play "$kind" cpu wake_play
    note mem "$kind" "$(awk -v k="$(peak_kb "$pid")" 'BEGIN {printf "%.1f", k / 1024}')"
    finish
    record_stop
    note first "$kind" "$(analyse first-sound "$recording" "$start")"
}

# The same play with nothing recording the sink: without the recorder's 10 ms the sink runs
# longer blocks and asks its streams for larger pieces.
measure_quiet() { # kind
    launch "$1" "$(config_for "$1" "$work/one" 0)" "$work/one/tone60.mp3"
    steady_play "$1" cpu_quiet wake_quiet
    finish
}

# Silence between two tracks played in order: at one rate, and from 44.1 kHz to 48 kHz.
measure_gap() {
    local kind=$1 dir folder
    for folder in two rates; do
        dir=$(config_for "$kind" "$work/$folder" 2)
        record_start
        launch "$kind" "$dir" "$work/$folder/a.mp3" "$work/$folder/b.mp3"
        sleep 5.5
        finish
        record_stop
        if [ $folder = two ]; then
            note gap "$kind" "$(analyse longest-gap "$recording")"
        else
            note gap_rate "$kind" "$(analyse longest-gap "$recording")"
        fi
    done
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
    local kind=$1 dir paused resumed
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
    note pause_off "$kind" "$(analyse silence "$recording" "$paused")"
    note play_on "$kind" "$(analyse first-sound "$recording" "$resumed")"
    note wake_first "$kind" "$(wakeups_per_second "$work/s0" "$work/s5" 5)"
    note wake_after "$kind" "$(wakeups_per_second "$work/s5" "$work/s10" 5)"
}

# Exactness on the pipe sink: the sweep played from its start, paused after 3 s for 2 s, and
# played to its end; what the sink rendered against the file's reference decode, in frames.
measure_exact() {
    local kind=$1 dir from parts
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
    [ "${#parts[@]}" -eq 3 ] || parts=(- - -)
    note lost_start "$kind" "${parts[0]}"
    note skipped "$kind" "${parts[1]}"
    note lost_end "$kind" "${parts[2]}"
}

# The 100,000-name folder at start-up (bench/folderstart.py): `find | sort` of it, then the time
# from the launch to the first MPRIS Get answered and, for the player, to the list's last track
# (play turned on once the start-up's loads are done), the longest Get meanwhile, and the peak
# memory 2 s later. Audacious Qt gets the folder on its command line and answers only.
measure_folder() {
    local kind=$1 dir parts last=
    [ "$kind" = lumbra ] || [ "$kind" = aud-qt ] || return 0
    dir=$(config_for "$kind" "$work/big" 0)
    case $kind in
    lumbra)
        # Play after drop off: the start plays nothing of the empty files, and turns play on
        # once the list is full.
        sed -i 's/DragAndDropPlay mode=1/DragAndDropPlay mode=0/' "$dir/lumbra.ini"
        last=--last
        read -r -a parts < <(XDG_CONFIG_HOME=$dir "$dbus_python" "$root/bench/folderstart.py" \
            "$work/big" "$(bus_name "$kind")" $last -- "$lumbra")
        ;;
    aud-qt)
        read -r -a parts < <(HOME=$dir XDG_CONFIG_HOME=$dir "$dbus_python" \
            "$root/bench/folderstart.py" "$work/big" "$(bus_name "$kind")" -- \
            audacious -Q "$work/big")
        ;;
    esac
    [ "${#parts[@]}" -eq 6 ] || parts=(- - - - - -)
    note find_ms "$kind" "${parts[0]}"
    note answer_ms "$kind" "${parts[1]}"
    note last_ms "$kind" "${parts[2]}"
    note get_max "$kind" "${parts[4]}"
    note folder_mem "$kind" "$(awk -v k="${parts[5]}" 'BEGIN {if (k == "-") print "-"; else printf "%.1f", k / 1024}')"
}

for kind in $players; do
    echo "warming up $kind ($rig_server)" >&2
    warm_up "$kind"
done
# Interleaved: each run measures every figure of every player in turn, so that a change in the
# machine's load falls on all of them.
loads=()
for run in $(seq "$runs"); do
    for kind in $players; do
        loads+=("$(cut -d ' ' -f 1 /proc/loadavg)")
        echo "run $run: $kind ($rig_server), load ${loads[-1]}" >&2
        for figure in $figures; do
            "measure_$figure" "$kind"
        done
    done
done
# The medians, in place of the runs' figures; the runs are printed below the table.
declare -A runs_of
for name in cpu mem first mapped wake_play cpu_quiet wake_quiet gap gap_rate pause_off play_on \
    wake_first wake_after lost_start skipped lost_end find_ms answer_ms last_ms get_max folder_mem; do
    declare -n figure=$name
    for kind in "${!figure[@]}"; do
        runs_of[$name.$kind]=${figure[$kind]# }
        # shellcheck disable=SC2086
        figure["$kind"]=$(median ${figure["$kind"]})
    done
    unset -n figure
done

# CPU against mpg123's in the same run.
ratio() { # a b
    if [ -z "${1:-}" ] || [ -z "${2:-}" ]; then
        echo —
        return
    fi
    awk -v a="$1" -v b="$2" 'BEGIN {if (a == "-" || b == "-" || b == 0) print "—"; else printf "%.2f", a / b}'
}
row() { # title printf-format-per-player
    local format=$2 kind line="| $1 |"
    for kind in $players; do
        # shellcheck disable=SC2059
        line+=" $(eval "printf -- \"$format\"") |"
    done
    echo "$line"
}
header="| Figure ($rig_server, median of $runs interleaved runs) |"
rule="|---|"
for kind in $players; do
    header+=" $kind |"
    rule+="---|"
done
bench_loads
echo
echo "$header"
echo "$rule"
row "CPU seconds, 50 s of steady play (5 s to 55 s of a 60 s 128 kbps file), recorder on the sink" '${cpu[$kind]:-—}'
row "CPU against mpg123's, recorder on the sink" '$(ratio "${cpu[$kind]:-}" "${cpu[mpg123]:-}")'
row "CPU seconds, the same play with nothing recording" '${cpu_quiet[$kind]:-—}'
row "CPU against mpg123's, nothing recording" '$(ratio "${cpu_quiet[$kind]:-}" "${cpu_quiet[mpg123]:-}")'
row "Peak resident memory playing one track (MB)" '${mem[$kind]:-—}'
row "Start → first sound (ms)" '${first[$kind]:-—}'
row "Start → mapped window, same runs (ms)" '${mapped[$kind]:-—}'
row "Pause → silence; play → sound (ms)" '${pause_off[$kind]:-—}; ${play_on[$kind]:-—}'
row "Frames lost at the first play; skipped (− repeated) at the resume; lost at the end (pipe sink)" '${lost_start[$kind]:-—}; ${skipped[$kind]:-—}; ${lost_end[$kind]:-—}'
row "Silence between two tracks in order: one rate; 44.1 → 48 kHz (ms)" '${gap[$kind]:-—}; ${gap_rate[$kind]:-—}'
row "Wake-ups per second while playing: recorder on the sink; nothing recording" '${wake_play[$kind]:-—}; ${wake_quiet[$kind]:-—}'
row "Wake-ups per second while paused: first 5 s; next 5 s" '${wake_first[$kind]:-—}; ${wake_after[$kind]:-—}'
row "100,000-track startup folder: \`find DIR -name '*.mp3' | sort\` before each start (ms)" '${find_ms[$kind]:-—}'
row "100,000-track startup folder: start → first MPRIS \`Get\` answered (ms); against find" '${answer_ms[$kind]:-—}; $(ratio "${answer_ms[$kind]:-}" "${find_ms[$kind]:-}")'
row "100,000-track startup folder: start → last track in the list (ms); against find" '${last_ms[$kind]:-—}; $(ratio "${last_ms[$kind]:-}" "${find_ms[$kind]:-}")'
row "100,000-track startup folder: longest \`Get\` while it fills (ms); peak memory (MB)" '${get_max[$kind]:-—}; ${folder_mem[$kind]:-—}'
echo
echo "Each run's figures, in the order of the runs:"
for key in $(printf '%s\n' "${!runs_of[@]}" | sort); do
    echo "  $key: ${runs_of[$key]}"
done
