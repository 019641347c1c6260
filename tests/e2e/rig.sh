# shellcheck shell=bash
# The desktop a user has, made up on this machine: a virtual X server, a session bus, an audio
# server with a null sink whose monitor is recorded, and a tray host. Sourced by run-e2e.sh.
# Each part must come up, or the rig says which did not and the run ends.
#
# The audio server is PulseAudio or PipeWire (pipewire, wireplumber and pipewire-pulse), as
# rig_server says when rig_audio_start runs; either serves the PulseAudio protocol at
# PULSE_SERVER, with a null sink named nullsink at 44.1 kHz.
#
# The X server takes the first free display itself (Xvfb's -displayfd); LUMBRA_E2E_DISPLAY, a
# display number such as 7 or :7, makes it take that one instead, for a machine whose other X
# servers come and go (the run ends, saying so, when that display is taken).

rig_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rig_dir=$(mktemp -d /tmp/lumbra-e2e.XXXXXX)
rig_pids=()
rig_audio_pids=()
rig_server=${rig_server:-pulseaudio}

# Usage: rig_wait_for PART LOG COMMAND... Ends the run, saying which part did not come up and
# what its log holds, when COMMAND has not succeeded within thirty seconds.
rig_wait_for() {
    local part=$1 log=$2 deadline=$((SECONDS + 30))
    shift 2
    until "$@" >/dev/null 2>&1; do
        if [ $SECONDS -ge $deadline ]; then
            echo "e2e rig: $part did not come up" >&2
            [ -s "$log" ] && sed 's/^/    /' "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
}

# True once Xvfb has written the display it took, a number and a newline.
rig_display_taken() {
    [[ "$(cat "$rig_dir/display")" =~ ^[0-9]+$ ]] && [ "$(tail -c 1 "$rig_dir/display" | wc -l)" -eq 1 ]
}

# True once Xvfb has taken its display or has ended without one.
rig_display_settled() {
    rig_display_taken || ! kill -0 "$rig_xvfb_pid" 2>/dev/null
}

rig_start() {
    mkdir -p "$rig_dir/home" "$rig_dir/xdg"
    chmod 700 "$rig_dir/xdg"

    g++ -std=c++20 -O2 -Wall -Wextra -o "$rig_dir/soundsegments" "$rig_here/soundsegments.cpp" ||
        { echo "e2e rig: the sound analysis does not build" >&2; exit 1; }

    # The X server takes the first free display itself, or the one asked for, and says which
    # once it listens, so two runs side by side never share one. It must not reset when its last
    # client leaves (the tray host stopped, no player yet): a client connecting meanwhile would
    # be refused.
    local display=${LUMBRA_E2E_DISPLAY:-}
    display=${display#:}
    [[ -z "$display" || "$display" =~ ^[0-9]+$ ]] ||
        { echo "e2e rig: LUMBRA_E2E_DISPLAY is '$LUMBRA_E2E_DISPLAY', not a display number" >&2; exit 1; }
    Xvfb ${display:+":$display"} -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp \
        3>"$rig_dir/display" >"$rig_dir/xvfb.log" 2>&1 &
    rig_xvfb_pid=$!
    rig_pids+=($!)
    rig_wait_for "the X server (Xvfb)" "$rig_dir/xvfb.log" rig_display_settled
    if ! rig_display_taken; then
        echo "e2e rig: the X server (Xvfb) ended${display:+; is display :$display taken?}" >&2
        sed 's/^/    /' "$rig_dir/xvfb.log" >&2
        exit 1
    fi
    DISPLAY=":$(cat "$rig_dir/display")"
    export DISPLAY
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

# Ends the run unless the programs of audio server $1 are installed.
rig_check_server() {
    local program programs
    case $1 in
    pulseaudio) programs="pulseaudio pactl parec" ;;
    pipewire) programs="pipewire wireplumber pipewire-pulse pactl parec" ;;
    *) echo "e2e rig: no audio server named '$1' (pulseaudio or pipewire)" >&2; exit 1 ;;
    esac
    for program in $programs; do
        command -v "$program" >/dev/null ||
            { echo "e2e rig: $program is not installed, which the $1 server needs" >&2; exit 1; }
    done
}

# The audio server named by rig_server, as a desktop session runs it, with the null sink
# awake.
rig_audio_start() {
    case $rig_server in
    pulseaudio) rig_pulseaudio_start ;;
    pipewire) rig_pipewire_start ;;
    esac

    # An idle null sink gives its monitor nothing for about two seconds after it is first
    # recorded, and delays what is played meanwhile. One recorder runs for as long as the server,
    # so the sink is awake before any test plays and each test's recording starts at once.
    rm -f "$rig_dir/awake"
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
        > >(head -c 4 >"$rig_dir/awake"; cat >/dev/null) 2>>"$rig_dir/parec.log" &
    rig_pids+=($!)
    rig_wait_for "the audio server's null sink ($rig_server)" "$rig_dir/$rig_server.log" \
        test -s "$rig_dir/awake"
}

rig_pulseaudio_start() {
    HOME="$rig_dir/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=no \
        --disallow-exit=yes --use-pid-file=no \
        -L "module-null-sink sink_name=nullsink rate=44100 channels=2" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$rig_dir/pulse.sock" \
        -L module-always-sink >>"$rig_dir/pulseaudio.log" 2>&1 &
    rig_audio_pids=($!)
    export PULSE_SERVER="unix:$rig_dir/pulse.sock"
    rig_wait_for "the audio server (PulseAudio)" "$rig_dir/pulseaudio.log" pactl info
}

# PipeWire as desktops run it: the server, its session manager, and its PulseAudio-protocol
# server, all under the rig's runtime folder; the null sink and the 44.1 kHz clock come from a
# configuration file of the rig's own, read from the rig's configuration folder.
rig_pipewire_start() {
    local config="$rig_dir/pipewire-config" log="$rig_dir/pipewire.log"
    mkdir -p "$config/pipewire/pipewire.conf.d"
    cat >"$config/pipewire/pipewire.conf.d/nullsink.conf" <<'CONF'
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
}
context.objects = [
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = nullsink
            node.description = "Null sink"
            media.class = Audio/Sink
            audio.position = [ FL FR ]
            audio.rate = 44100
            monitor.channel-volumes = true
        }
    }
]
CONF
    local -a env=(env HOME="$rig_dir/home" XDG_CONFIG_HOME="$config")
    "${env[@]}" pipewire >>"$log" 2>&1 &
    rig_audio_pids=($!)
    rig_wait_for "the audio server (PipeWire)" "$log" test -S "$XDG_RUNTIME_DIR/pipewire-0"
    "${env[@]}" wireplumber >>"$rig_dir/wireplumber.log" 2>&1 &
    rig_audio_pids+=($!)
    "${env[@]}" pipewire-pulse >>"$rig_dir/pipewire-pulse.log" 2>&1 &
    rig_audio_pids+=($!)
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    rig_wait_for "the PulseAudio-protocol server (pipewire-pulse)" "$rig_dir/pipewire-pulse.log" \
        pactl info
    # The session manager makes the null sink the default one once it has seen it.
    rig_wait_for "the session manager's default sink (wireplumber)" "$rig_dir/wireplumber.log" \
        rig_default_sink_is_null
}

rig_default_sink_is_null() { [ "$(pactl get-default-sink 2>/dev/null)" = nullsink ]; }

# Ends the audio server, as a crash or a restart of the desktop's audio does.
rig_audio_stop() {
    local pid
    for pid in "${rig_audio_pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    for pid in "${rig_audio_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rig_audio_pids=()
    # The rig's own runtime folder, by its name: a run that ends before the rig has set
    # XDG_RUNTIME_DIR must not remove the sockets of the user's own session.
    rm -rf "$rig_dir/pulse.sock" "$rig_dir/xdg"/pipewire-0* "$rig_dir/xdg/pulse"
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
    local record=$1 deadline=$((SECONDS + 30))
    # A recorder that a failed case left running would go on writing into this file.
    [ -n "${rig_record_pid:-}" ] && { kill "$rig_record_pid" 2>/dev/null; wait "$rig_record_pid" 2>/dev/null; }
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 \
        --latency-msec=20 >"$record" 2>>"$rig_dir/parec.log" &
    rig_record_pid=$!
    rig_record_file=$record
    # The recorder's shell makes the file; until it has, the file is not there.
    until [ "$(stat -c %s "$record" 2>/dev/null || echo 0)" -ge 88200 ]; do
        [ $SECONDS -lt $deadline ] || { echo "    the recorder got nothing from the audio server"; return 1; }
        sleep 0.1
    done
    # The sink renders in real time from here on: this size and this moment tell how large the
    # file is once everything up to a later moment has reached it.
    rig_record_size0=$(stat -c %s "$record")
    rig_record_usec0=${EPOCHREALTIME/./}
}

# Ends the recording once it holds what the sink rendered up to the moment of the call (and a
# tenth of a second more, for how late the recorder was when the recording began).
rig_record_stop() {
    local now=${EPOCHREALTIME/./}
    local frames=$(((now - rig_record_usec0 + 100000) * 44100 / 1000000))
    rig_wait_bytes "$rig_record_file" $((rig_record_size0 + frames * 4))
    kill "$rig_record_pid" 2>/dev/null || true
    wait "$rig_record_pid" 2>/dev/null || true
    rig_record_pid=
}

# The recording as stretches, one a line: "silence START END" or
# "sound START END FIRST_HZ LAST_HZ MEDIAN_HZ" (seconds from the start of the recording).
rig_stretches() {
    "$rig_dir/soundsegments" "$1"
}

# Waits until the recording $1, from byte $2 on, holds at least $3 seconds of sound (up to
# thirty seconds): what was played has then reached the recorder, however late it runs.
rig_wait_sound() {
    local part="$1.since" deadline=$((SECONDS + 30)) heard
    while :; do
        tail -c +$(($2 / 4 * 4 + 1)) "$1" >"$part"
        heard=$("$rig_dir/soundsegments" "$part" | awk '$1 == "sound" { s += $3 - $2 } END { print s + 0 }')
        awk -v heard="$heard" -v want="$3" 'BEGIN { exit !(heard >= want) }' && return 0
        [ $SECONDS -lt $deadline ] || { echo "    the recording holds ${heard} s of sound, not $3 s"; return 1; }
        sleep 0.2
    done
}

# Waits until the recording $1 holds $2 bytes (up to thirty seconds).
rig_wait_bytes() {
    local deadline=$((SECONDS + 30))
    until [ "$(stat -c %s "$1")" -ge "$2" ]; do
        [ $SECONDS -lt $deadline ] || { echo "    the recording stopped growing at $(stat -c %s "$1") bytes"; return 1; }
        sleep 0.05
    done
}

# Waits until the recording $1 holds at least $2 stretches of sound (up to thirty seconds).
# A stretch counts once it is long enough to stand on its own, so all but the last are whole.
rig_wait_stretches() {
    local deadline=$((SECONDS + 30)) count
    while :; do
        count=$("$rig_dir/soundsegments" "$1" | grep -c '^sound')
        [ "$count" -ge "$2" ] && return 0
        [ $SECONDS -lt $deadline ] || { echo "    the recording holds $count stretches of sound, not $2"; return 1; }
        sleep 0.2
    done
}

# Peak amplitude (0..1) of a raw recording.
rig_peak() {
    [ -s "$1" ] || { echo 0; return; }
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 |
        awk '/Maximum amplitude/ {print $3}'
}
