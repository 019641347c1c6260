#!/usr/bin/env bash
# End-to-end tests: the real player on a virtual X server with a real audio server, driven
# and read as a user would (xdotool for keys, clicks and the window title, parec for sound).
# Usage: run-e2e.sh PATH/TO/lumbra [PATTERN]: with a pattern, only the tests whose names match it.
#
# LUMBRA_E2E_SERVERS names the audio servers to run on (default "pulseaudio pipewire"): every
# test runs on the first, and the sound tests (those a case file names with sound_case) run again
# on each further one. A test that cannot run on a server says so with skip and is counted as
# skipped there, not as passed. LUMBRA_E2E_DISPLAY picks the X server's display number (rig.sh).
#
# The cases in cases/*.sh are made of the steps in helpers.sh.
set -uo pipefail
player=$(realpath "${1:?usage: run-e2e.sh PATH/TO/lumbra [PATTERN]}")
only=${2:-.}
here=$(cd "$(dirname "$0")" && pwd)
read -r -a servers <<<"${LUMBRA_E2E_SERVERS:-pulseaudio pipewire}"
[ ${#servers[@]} -gt 0 ] || { echo "e2e: LUMBRA_E2E_SERVERS names no audio server" >&2; exit 1; }
rig_server=${servers[0]}
# shellcheck source=tests/e2e/rig.sh
source "$here/rig.sh"
# shellcheck source=tests/e2e/helpers.sh
source "$here/helpers.sh"
trap rig_stop EXIT
for server in "${servers[@]}"; do rig_check_server "$server"; done

rig_start
fixtures="$rig_dir/fixtures"
bash "$here/../fixtures/make_fixtures.sh" "$fixtures" >/dev/null

passed=0
failed=0
skipped=0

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
