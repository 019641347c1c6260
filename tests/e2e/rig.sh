# shellcheck shell=bash
# The desktop a user has, made up on this machine: a virtual X server, a session bus, an audio
# server with a null sink whose monitor is recorded, and a tray host. Sourced by run-e2e.sh.
# Each part must come up, or the rig says which did not and the run ends.

rig_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rig_dir=$(mktemp -d /tmp/lumbra-e2e.XXXXXX)
rig_pids=()

# Usage: rig_wait_for PART LOG COMMAND... Ends the run, saying which part did not come up and
# what its log holds, when COMMAND has not succeeded within ten seconds.
rig_wait_for() {
    local part=$1 log=$2
    shift 2
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "e2e rig: $part did not come up" >&2
    [ -s "$log" ] && sed 's/^/    /' "$log" >&2
    exit 1
}

rig_start() {
    local display_number=90
    while [ -e "/tmp/.X$display_number-lock" ] || [ -e "/tmp/.X11-unix/X$display_number" ]; do
        display_number=$((display_number + 1))
    done
    mkdir -p "$rig_dir/home" "$rig_dir/xdg"
    chmod 700 "$rig_dir/xdg"

    g++ -std=c++20 -O2 -Wall -Wextra -o "$rig_dir/soundsegments" "$rig_here/soundsegments.cpp" ||
        { echo "e2e rig: the sound analysis does not build" >&2; exit 1; }

    Xvfb ":$display_number" -screen 0 1280x800x24 -nolisten tcp >"$rig_dir/xvfb.log" 2>&1 &
    rig_pids+=($!)
    export DISPLAY=":$display_number"
    rig_wait_for "the X server (Xvfb)" "$rig_dir/xvfb.log" xdpyinfo

    dbus-daemon --session --nofork --address="unix:path=$rig_dir/dbus.sock" >"$rig_dir/dbus.log" 2>&1 &
    rig_pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$rig_dir/dbus.sock"
    export XDG_RUNTIME_DIR="$rig_dir/xdg"
    rig_wait_for "the session bus" "$rig_dir/dbus.log" test -S "$rig_dir/dbus.sock"

    rig_audio_start
    rig_tray_start
    unset SDL_AUDIODRIVER QT_QPA_PLATFORM
}

# The tray host, on the top edge of the screen; it takes the icons of the notification area.
rig_tray_start() {
    trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel \
        --height 32 >>"$rig_dir/trayer.log" 2>&1 &
    rig_tray_pid=$!
    for _ in $(seq 50); do xdotool search --class trayer >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "the tray host did not start" >&2
    return 1
}

rig_tray_stop() {
    kill "$rig_tray_pid" 2>/dev/null || true
    wait "$rig_tray_pid" 2>/dev/null || true
    for _ in $(seq 50); do xdotool search --class trayer >/dev/null 2>&1 || return 0; sleep 0.1; done
}

# The audio server, as a desktop session runs it.
rig_audio_start() {
    HOME="$rig_dir/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=no \
        --disallow-exit=yes --use-pid-file=no \
        -L "module-null-sink sink_name=nullsink rate=44100 channels=2" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$rig_dir/pulse.sock" \
        -L module-always-sink >>"$rig_dir/pulse.log" 2>&1 &
    rig_audio_pid=$!
    export PULSE_SERVER="unix:$rig_dir/pulse.sock"
    rig_wait_for "the audio server (PulseAudio)" "$rig_dir/pulse.log" pactl info

    # An idle null sink gives its monitor nothing for about two seconds after it is first
    # recorded, and delays what is played meanwhile. One recorder runs for as long as the server,
    # so the sink is awake before any test plays and each test's recording starts at once.
    rm -f "$rig_dir/awake"
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
        > >(head -c 4 >"$rig_dir/awake"; cat >/dev/null) 2>>"$rig_dir/parec.log" &
    rig_pids+=($!)
    rig_wait_for "the audio server's null sink" "$rig_dir/pulse.log" test -s "$rig_dir/awake"
}

# Ends the audio server, as a crash or a restart of the desktop's audio does.
rig_audio_stop() {
    kill -9 "$rig_audio_pid" 2>/dev/null || true
    wait "$rig_audio_pid" 2>/dev/null || true
    rm -f "$rig_dir/pulse.sock"
}

rig_stop() {
    local i
    [ -n "${rig_tray_pid:-}" ] && { kill "$rig_tray_pid" 2>/dev/null || true; }
    # Last started first: the recorders go before their audio server, the server before the
    # display.
    for ((i = ${#rig_pids[@]} - 1; i >= 0; i--)); do kill "${rig_pids[i]}" 2>/dev/null || true; done
    rig_audio_stop
    wait 2>/dev/null || true
    rm -rf "$rig_dir"
}

# Records what reaches the audio server into the given raw file until rig_record_stop. Returns
# once half a second of silence is in the file, so the recording starts before the player.
rig_record_start() {
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 \
        --latency-msec=20 >"$1" 2>>"$rig_dir/parec.log" &
    rig_record_pid=$!
    local record=$1
    for _ in $(seq 100); do
        [ "$(stat -c %s "$record")" -ge 88200 ] && return 0
        sleep 0.1
    done
    echo "    the recorder got nothing from the audio server"
    return 1
}

rig_record_stop() {
    sleep 0.2 # what the recorder has not yet been given
    kill "$rig_record_pid" 2>/dev/null || true
    wait "$rig_record_pid" 2>/dev/null || true
}

# The recording as stretches, one a line: "silence START END" or
# "sound START END FIRST_HZ LAST_HZ MEDIAN_HZ" (seconds from the start of the recording).
rig_stretches() {
    "$rig_dir/soundsegments" "$1"
}

# Peak amplitude (0..1) of a raw recording.
rig_peak() {
    [ -s "$1" ] || { echo 0; return; }
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 |
        awk '/Maximum amplitude/ {print $3}'
}
