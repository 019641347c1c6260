# The desktop a user has, made up on this machine: a virtual X server, a session bus, an audio
# server with a null sink whose monitor is recorded, and a tray host. Sourced by run-e2e.sh.

rig_dir=$(mktemp -d /tmp/lumbra-e2e.XXXXXX)
rig_pids=()

rig_start() {
    local display_number=90
    while [ -e "/tmp/.X$display_number-lock" ] || [ -e "/tmp/.X11-unix/X$display_number" ]; do
        display_number=$((display_number + 1))
    done
    mkdir -p "$rig_dir/home" "$rig_dir/xdg"
    chmod 700 "$rig_dir/xdg"
    Xvfb ":$display_number" -screen 0 1280x800x24 -nolisten tcp >"$rig_dir/xvfb.log" 2>&1 &
    rig_pids+=($!)
    export DISPLAY=":$display_number"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

    dbus-daemon --session --nofork --address="unix:path=$rig_dir/dbus.sock" >"$rig_dir/dbus.log" 2>&1 &
    rig_pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$rig_dir/dbus.sock"
    export XDG_RUNTIME_DIR="$rig_dir/xdg"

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
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
}

# Ends the audio server, as a crash or a restart of the desktop's audio does.
rig_audio_stop() {
    kill -9 "$rig_audio_pid" 2>/dev/null || true
    wait "$rig_audio_pid" 2>/dev/null || true
    rm -f "$rig_dir/pulse.sock"
}

rig_stop() {
    local pid
    rig_audio_stop
    for pid in "${rig_pids[@]}" "${rig_tray_pid:-}"; do
        [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; }
    done
    wait 2>/dev/null || true
    rm -rf "$rig_dir"
}

# Records what reaches the audio server into the given raw file until rig_record_stop.
rig_record_start() {
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 >"$1" &
    rig_record_pid=$!
}

rig_record_stop() {
    kill "$rig_record_pid" 2>/dev/null || true
    wait "$rig_record_pid" 2>/dev/null || true
}

# Peak amplitude (0..1) of a raw recording.
rig_peak() {
    [ -s "$1" ] || { echo 0; return; }
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 |
        awk '/Maximum amplitude/ {print $3}'
}
