#!/usr/bin/env bash
# End-to-end tests: the real player on a virtual X server with a real audio server, driven
# and read as a user would (xdotool for keys, clicks and the window title, parec for sound).
# Usage: run-e2e.sh PATH/TO/lumbra [PATTERN]: with a pattern, only the tests whose names match it.
#
# LUMBRA_E2E_SERVERS names the audio servers to run on (default "pulseaudio pipewire"): every
# test runs on the first, and the sound tests (those a case file names with sound_case) run again
# on each further one. A test that cannot run on a server says so with skip and is counted as
# skipped there, not as passed.
set -uo pipefail
player=$(realpath "${1:?usage: run-e2e.sh PATH/TO/lumbra [PATTERN]}")
only=${2:-.}
here=$(cd "$(dirname "$0")" && pwd)
read -r -a servers <<<"${LUMBRA_E2E_SERVERS:-pulseaudio pipewire}"
[ ${#servers[@]} -gt 0 ] || { echo "e2e: LUMBRA_E2E_SERVERS names no audio server" >&2; exit 1; }
rig_server=${servers[0]}
# shellcheck source=tests/e2e/rig.sh
source "$here/rig.sh"
trap rig_stop EXIT
for server in "${servers[@]}"; do rig_check_server "$server"; done

rig_start
fixtures="$rig_dir/fixtures"
bash "$here/../fixtures/make_fixtures.sh" "$fixtures" >/dev/null

passed=0
failed=0
skipped=0
player_pid=
sound_cases=()

fail() { echo "    $*"; return 1; }

# Ends a test as skipped on this audio server, saying why: "skip REASON; return".
skip_status=77
skip() { echo "    skip on $rig_server: $*"; return $skip_status; }

# Names tests that check what the audio server hears or does; they run on every server.
sound_case() { sound_cases+=("$@"); }

# Starts the player with its profile folder at $1 and the other arguments on its command line;
# sets player_pid and window.
start_player() {
    XDG_CONFIG_HOME="$1" "$player" "${@:2}" >"$1/player.log" 2>&1 &
    player_pid=$!
    window=
    local deadline=$((SECONDS + 20))
    while [ $SECONDS -lt $deadline ]; do
        window=$(shown_windows | head -n 1)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    fail "the bar did not appear"
}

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

# Starts the player with an empty profile folder, set in config, and waits for its first title.
start_fresh_player() {
    config=$(mktemp -d "$rig_dir/config.XXXXXX")
    start_player "$config" || return 1
    wait_title "Lumbra β"
}

title() { xdotool getwindowname "$window" 2>/dev/null; }

# Waits until the window title equals $1 (up to $2 seconds, default 20).
wait_title() {
    local deadline=$((SECONDS + ${2:-20}))
    while [ $SECONDS -lt $deadline ]; do
        [ "$(title)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "title is '$(title)', expected '$1'"
}

# Waits until the player has ended (up to 20 seconds); its exit status is then in player_status,
# which the case files read.
# shellcheck disable=SC2034
wait_exit() {
    local deadline=$((SECONDS + 20))
    while [ $SECONDS -lt $deadline ]; do
        kill -0 "$player_pid" 2>/dev/null || { wait "$player_pid" 2>/dev/null; player_status=$?; return 0; }
        sleep 0.1
    done
    fail "the player did not end"
}

# Waits until the player shows at least $1 windows (a popup menu or a dialog over the bar).
wait_windows() {
    local deadline=$((SECONDS + 20))
    while [ $SECONDS -lt $deadline ]; do
        [ "$(shown_windows | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "fewer than $1 windows are shown"
}

# Clicks the bar at $1 tenths of a dialog unit from its left edge, half-way down (the bar is
# 159 units wide: play at 80-170, stop 170-260, pause 270-360).
click_bar() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + WIDTH * $1 / 1590)) $((Y + HEIGHT / 2)) click 1
}

# True when $1 is within $3 per cent of $2.
near() {
    awk -v value="$1" -v expected="$2" -v percent="$3" \
        'BEGIN { d = value - expected; if (d < 0) d = -d; exit !(d * 100 <= expected * percent) }'
}

stop_player() {
    [ -n "$player_pid" ] && kill -9 "$player_pid" 2>/dev/null
    wait "$player_pid" 2>/dev/null
    player_pid=
}

# A profile folder holding lumbra.ini with the given lines.
new_config() {
    local dir
    dir=$(mktemp -d "$rig_dir/config.XXXXXX")
    printf '%s\n' "$@" >"$dir/lumbra.ini"
    echo "$dir"
}

# A folder holding copies of the named fixtures.
new_music() {
    local dir
    dir=$(mktemp -d "$rig_dir/music.XXXXXX")
    for name in "$@"; do cp "$fixtures/$name.mp3" "$dir/"; done
    echo "$dir"
}

# Each file in cases/ defines t_* functions; every one of them runs, in name order.
for cases in "$here"/cases/*.sh; do
    # shellcheck source=/dev/null
    source "$cases"
done

# Runs the named tests on the audio server that runs now, counting each result.
run_tests() {
    local test status server_passed=0 server_failed=0 server_skipped=0
    for test in "$@"; do
        echo "--- $test ($rig_server)"
        "$test"
        status=$?
        if [ "$status" -eq 0 ]; then
            server_passed=$((server_passed + 1))
            echo "    ok"
        elif [ "$status" -eq "$skip_status" ]; then
            server_skipped=$((server_skipped + 1))
            echo "    skipped"
        else
            server_failed=$((server_failed + 1))
            echo "    FAILED"
            for log in "$rig_dir"/config.*/player.log; do [ -s "$log" ] && sed 's/^/    log: /' "$log"; done
        fi
        stop_player
        rm -f "$rig_dir"/config.*/player.log
    done
    echo "e2e on $rig_server: $server_passed passed, $server_failed failed, $server_skipped skipped"
    passed=$((passed + server_passed))
    failed=$((failed + server_failed))
    skipped=$((skipped + server_skipped))
}

mapfile -t tests < <(declare -F | awk '{print $3}' | grep '^t_' | grep -e "$only")
for name in "${sound_cases[@]}"; do
    declare -F "$name" >/dev/null || { echo "e2e: sound_case names no test: $name" >&2; exit 1; }
done
mapfile -t sound_tests < <(printf '%s\n' "${tests[@]}" | grep -Fx -f <(printf '%s\n' "${sound_cases[@]}"))

run_tests "${tests[@]}"
for rig_server in "${servers[@]:1}"; do
    [ ${#sound_tests[@]} -gt 0 ] || break
    rig_audio_stop
    rig_audio_start
    run_tests "${sound_tests[@]}"
done

[ "$skipped" -eq 0 ] || echo "e2e: $skipped skipped"
echo "e2e: $passed passed, $failed failed"
# A pattern that names no test must not pass for a run of them.
[ $((passed + failed + skipped)) -gt 0 ] || { echo "e2e: no test name matches '$only'" >&2; exit 1; }
[ "$failed" -eq 0 ]
