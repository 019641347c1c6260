# shellcheck shell=bash
# shellcheck disable=SC2154 # player, fixtures, rig_dir and rig_server: set by run-e2e.sh and rig.sh
# The steps the end-to-end cases are made of: starting and ending the bar, waiting for what it
# shows, pressing its buttons and menus, the desktop's media controls, recording what reaches the
# audio server and reading its pitch. Sourced by run-e2e.sh after rig.sh; the steps use its
# player, fixtures and rig_dir, and keep the player they start in player_pid and its bar in
# window. A step that fails says why with fail and returns 1.

player_pid=
sound_cases=()

fail() { echo "    $*"; return 1; }

# Ends a test as skipped on this audio server, saying why: "skip REASON; return".
skip_status=77
skip() { echo "    skip on $rig_server: $*"; return $skip_status; }

# Names tests that check what the audio server hears or does; they run on every server.
sound_case() { sound_cases+=("$@"); }

# Runs COMMAND... (from $2 on) every tenth of a second until it succeeds, for up to $1 seconds;
# fails when it never has. The waits for what a case checks give it 20 seconds, time enough on a
# busy machine.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# True when $1 is within $3 per cent of $2.
near() {
    awk -v value="$1" -v expected="$2" -v percent="$3" \
        'BEGIN { d = value - expected; if (d < 0) d = -d; exit !(d * 100 <= expected * percent) }'
}

# --- The player and its profile

# A profile folder holding lumbra.ini with the given lines.
new_config() {
    local dir
    dir=$(mktemp -d "$rig_dir/config.XXXXXX")
    printf '%s\n' "$@" >"$dir/lumbra.ini"
    echo "$dir"
}

# A folder holding copies of the named fixtures.
new_music() {
    local dir name
    dir=$(mktemp -d "$rig_dir/music.XXXXXX")
    for name in "$@"; do cp "$fixtures/$name.mp3" "$dir/"; done
    echo "$dir"
}

# True once the player shows its bar; sets window to it.
bar_shown() {
    window=$(shown_windows | head -n 1)
    [ -n "$window" ]
}

# Starts the player with its profile folder at $1 and the other arguments on its command line;
# sets player_pid and window.
start_player() {
    XDG_CONFIG_HOME="$1" "$player" "${@:2}" >"$1/player.log" 2>&1 &
    player_pid=$!
    window=
    poll 20 bar_shown || fail "the bar did not appear"
}

# Starts the player with an empty profile folder, set in config, and waits for its first title.
start_fresh_player() {
    config=$(mktemp -d "$rig_dir/config.XXXXXX")
    start_player "$config" || return 1
    wait_title "Lumbra β"
}

# Starts the player on the startup folder $1 with the lines from $3 on in its section of the
# profile, and waits until the title is $2 (not at all when $2 is empty); sets config.
start_on_folder() {
    config=$(new_config "[Lumbra Section]" "Init Path 1=$1" "${@:3}")
    start_player "$config" || return 1
    [ -z "$2" ] || wait_title "$2"
}

# As start_on_folder, on a new folder of the fixtures named in $1 (separated by blanks); sets
# music and config.
start_on_tracks() {
    local -a names
    read -r -a names <<<"$1"
    music=$(new_music "${names[@]}")
    start_on_folder "$music" "${@:2}"
}

stop_player() {
    [ -n "$player_pid" ] && kill -9 "$player_pid" 2>/dev/null
    wait "$player_pid" 2>/dev/null
    player_pid=
}

player_ended() { ! kill -0 "$player_pid" 2>/dev/null; }

# Waits until the player has ended (up to 20 seconds); its exit status is then in player_status,
# which the case files read.
# shellcheck disable=SC2034
wait_exit() {
    poll 20 player_ended || fail "the player did not end" || return 1
    wait "$player_pid" 2>/dev/null
    player_status=$?
}

# --- Windows, titles and the pointer

# Prints the parent of window $1; nothing when the parent is the root window.
parent_window() {
    xwininfo -tree -id "$1" 2>/dev/null |
        awk '/Parent window id:/ { if ($0 !~ /the root window/) print $4 }'
}

# The player's visible windows that stand on the desktop itself (the bar, its menus and
# dialogs); the tray icon, embedded in the tray host, is not one of them.
shown_windows() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null); do
        [ -z "$(parent_window "$w")" ] && echo "$w"
    done
}

shown_at_least() { [ "$(shown_windows | wc -l)" -ge "$1" ]; }
bar_alone() { [ "$(shown_windows | wc -l)" -eq 1 ]; }

# Waits until the player shows at least $1 windows (a popup menu or a dialog over the bar).
wait_windows() { poll 20 shown_at_least "$1" || fail "fewer than $1 windows are shown"; }

# The menu or dialog over the bar: the first shown window of the player other than the bar.
popup_window() { shown_windows | grep -vx "$window" | head -n 1; }

# Closes the menu over the bar with Escape and waits until the bar stands alone again; $1, if
# given, says which menu in the failure.
close_menu() {
    xdotool key Escape
    poll 20 bar_alone || fail "${1:+$1: }the menu did not close"
}

# The player's visible windows titled $1 (a message box, the properties sheet), one a line.
windows_named() {
    xdotool search --all --onlyvisible --pid "$player_pid" --name "^$1\$" 2>/dev/null
}

window_named_shown() { [ -n "$(windows_named "$1")" ]; }
window_named_gone() { [ -z "$(windows_named "$1")" ]; }

# Waits until the player shows a window titled $1; sets named_window to it.
wait_window_named() {
    poll 20 window_named_shown "$1" || fail "no window '$1' opened" || return 1
    named_window=$(windows_named "$1" | head -n 1)
}

# Waits until the player shows a window titled $1, then closes it with the key $2 and waits
# until it has gone.
close_window_named() {
    wait_window_named "$1" || return 1
    focus_window "$named_window"
    xdotool key "$2" 2>/dev/null
    poll 20 window_named_gone "$1" || fail "the window '$1' did not close"
}

focus_window() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

title() { xdotool getwindowname "$window" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }

# Waits until the window title equals $1 (up to $2 seconds, default 20).
wait_title() { poll "${2:-20}" title_is "$1" || fail "title is '$(title)', expected '$1'"; }

# Reads the place and size of window $1 into X, Y, WIDTH and HEIGHT.
geometry_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# Moves the pointer into window $1, to the offsets $2 and $3 (arithmetic, which may use WIDTH
# and HEIGHT of the window), and does there what the rest asks of xdotool (click 1, mousedown 1).
pointer_to() {
    geometry_of "$1"
    xdotool mousemove --sync $((X + $2)) $((Y + $3)) "${@:4}"
}

# Clicks the bar at $1 tenths of a dialog unit from its left edge, half-way down (the bar is
# 159 units wide: play at 80-170, stop 170-260, pause 270-360, add 1310-1400).
click_bar() { pointer_to "$window" "WIDTH * $1 / 1590" "HEIGHT / 2" click 1; }

# Clicks the exit button at the bar's right end with the mouse button $1: 1 exits, 3 opens the
# bar's menu.
click_exit_button() { pointer_to "$window" "WIDTH - 4" "HEIGHT / 2" click "$1"; }

# The tray icon's window: a visible window of the player that is embedded in another window.
# Waits up to $1 seconds (default 10).
tray_icon() {
    local deadline=$((SECONDS + ${1:-10})) w
    while [ $SECONDS -lt $deadline ]; do
        for w in $(xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null); do
            [ -n "$(parent_window "$w")" ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# --- The session bus and the desktop's media controls

mpris_name=org.mpris.MediaPlayer2.lumbra

bus_name_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q 'boolean true'
}

# Waits until the player owns its name on the session bus.
wait_mpris() { poll 20 bus_name_owned "$mpris_name" || fail "$mpris_name is not on the session bus"; }

# Calls a method of the player interface and waits for its answer.
# Further arguments are the method's, as dbus-send takes them ("int64:5").
mpris_call() {
    dbus-send --session --print-reply --dest="$mpris_name" /org/mpris/MediaPlayer2 \
        "org.mpris.MediaPlayer2.Player.$1" "${@:2}" >/dev/null
}

# Prints a property of the player interface as dbus-send shows its value.
mpris_get() {
    dbus-send --session --print-reply --dest="$mpris_name" /org/mpris/MediaPlayer2 \
        org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:"$1" |
        sed -n '2,$p'
}

# Prints a value playerctl reads from the player (its arguments: a playerctl command).
player_ctl() {
    playerctl --player=lumbra "$@" 2>/dev/null
}

player_ctl_prints() { [ "$(player_ctl "${@:2}")" = "$1" ]; }

# Waits until playerctl prints $1 for the command in the other arguments.
wait_player_ctl() {
    poll 20 player_ctl_prints "$@" ||
        fail "playerctl ${*:2} printed '$(player_ctl "${@:2}")', expected '$1'"
}

# --- What the audio server hears

# Records into $1 while the function $2 runs; the recorder stops whatever the function returns,
# so that a failing case leaves no recorder writing into another case's recording.
with_recording() {
    rig_record_start "$1" || return 1
    local status=0
    "$2" || status=1
    rig_record_stop
    return "$status"
}

# The sound stretches of a recording, one a line: START END FIRST_HZ LAST_HZ MEDIAN_HZ.
sounds_in() {
    rig_stretches "$1" | awk '$1 == "sound" { print $2, $3, $4, $5, $6 }'
}

sound_heard() { [ -n "$(sounds_in "$1")" ]; }

# Waits until the recording $1 holds sound.
wait_sound_in() { poll 20 sound_heard "$1" || fail "nothing is heard"; }

# Fails unless the recording $1 holds one tone, at $2 Hz (within 3%); sets tone_start and
# tone_end to where it is heard (seconds from the start of the recording), which the cases read.
# shellcheck disable=SC2034
expect_one_tone() {
    local heard median
    heard=$(sounds_in "$1")
    [ "$(echo "$heard" | grep -c .)" -eq 1 ] || fail "expected one tone, heard: ${heard:-nothing}" ||
        return 1
    read -r tone_start tone_end _ _ median <<<"$heard"
    near "$median" "$2" 3 || fail "heard $median Hz, expected $2 Hz"
}

# The size of the recording $1 in bytes: while its recorder runs, a mark of the moment.
recorded_bytes() { stat -c %s "$1"; }

# The pitch in Hz of what was recorded in $1 from byte $2 (to byte $3, or to the end): the
# frequency that holds the most power, so that the tail of the sound before, still on its way
# through the audio server at the first mark, cannot move it. 0 when nothing sounded.
pitch_between() {
    local from=$(($2 / 4 * 4)) to=${3:-}
    local part="$1.part"
    if [ -n "$to" ]; then
        tail -c +$((from + 1)) "$1" | head -c $((to - from)) >"$part"
    else
        tail -c +$((from + 1)) "$1" >"$part"
    fi
    [ -s "$part" ] || { echo 0; return; }
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$part" -n remix 1 stat -freq 2>&1 |
        awk 'NF == 2 && $1 + 0 > 0 { power[$1] += $2 }
             END { for (f in power) if (power[f] > best) { best = power[f]; bin = f }
                   print (best > 0 ? bin + 0 : 0) }'
}

# Fails unless the pitch $1 lies within 3% of $2, saying it was that of $3.
expect_pitch() {
    awk -v p="$1" -v want="$2" 'BEGIN { exit !(p > want * 0.97 && p < want * 1.03) }' ||
        fail "heard ${1} Hz, expected ${2} Hz ($3)"
}
