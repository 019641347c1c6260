# shellcheck shell=bash
# The command line and one player per session: a later start hands its paths to the bar.

# Runs a later start with the profile folder $1 and the other arguments; prints its exit status.
later_start() {
    XDG_CONFIG_HOME="$1" timeout 20 "$player" "${@:2}" >>"$1/later.log" 2>&1
    echo $?
}

# The number of bar windows shown on the display, whoever shows them: windows titled as the
# bar is (the tray icon's window has no such title).
bar_windows() {
    xdotool search --onlyvisible --name '^(Lumbra β|Lum-Bra)' 2>/dev/null | wc -l
}

t_help_and_version_print_and_start_no_bar() {
    local out
    out=$("$player" --version) || fail "--version failed" || return 1
    [ "$out" = "lumbra 1.0.0.1" ] || fail "--version printed '$out'" || return 1
    out=$("$player" --help) || fail "--help failed" || return 1
    case "$out" in "Usage: lumbra [options] [paths..."*) ;; *) fail "--help printed '$out'" || return 1 ;; esac
    [ "$(bar_windows)" -eq 0 ] || fail "a bar was shown"
}

t_paths_on_the_command_line_are_added_as_a_drop() {
    local music config
    music=$(new_music tone_medium tone_long)
    config=$(new_config "[Lumbra Section]" "DragAndDropPlay mode=1")
    start_player "$config" "$music/tone_medium.mp3" "$music" || return 1
    # The file, then the folder's two entries: the first one added plays (a track of a second, so
    # that its title stays long enough to be read).
    wait_title "LUM-BRA♪-tone_medium-PLAY" || return 1
}

# The player starts on a command-line file before its bar is built: one that cannot be read is
# still told once, by the file message over the bar, and nothing is heard.
t_a_command_line_file_that_cannot_be_read_shows_its_message_once() {
    local music config rec
    music=$(mktemp -d "$rig_dir/music.XXXXXX")
    printf 'This is a note, not a song.\n' >"$music/note.mp3"
    config=$(new_config "[Lumbra Section]" "DragAndDropPlay mode=1")
    rec="$config/heard.raw"
    rig_record_start "$rec" || return 1
    XDG_CONFIG_HOME="$config" "$player" "$music/note.mp3" >"$config/player.log" 2>&1 &
    player_pid=$!
    wait_window_named ファイルが読み込めません || { rig_record_stop; return 1; }
    sleep 0.5 # long enough for a second message to show
    [ "$(windows_named ファイルが読み込めません | wc -l)" -eq 1 ] ||
        { rig_record_stop; fail "$(windows_named ファイルが読み込めません | wc -l) file messages"; return 1; }
    close_window_named ファイルが読み込めません Return || { rig_record_stop; return 1; }
    poll 20 bar_shown || { rig_record_stop; fail "the bar did not appear"; return 1; }
    wait_title "Lumbra β" || { rig_record_stop; return 1; }
    rig_record_stop
    ! sound_heard "$rec" || fail "heard: $(sounds_in "$rec")" || return 1
    ! grep -q 'ファイルが読み込めません' "$config/player.log" ||
        fail "the message went to standard error too: $(cat "$config/player.log")"
}

t_a_second_start_hands_its_file_to_the_first_bar_and_ends() {
    local music config before status
    music=$(new_music tone_long)
    config=$(new_config "[Lumbra Section]" "DragAndDropPlay mode=1" "Play mode=0")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    before=$(cat "$config/lumbra.ini")
    status=$(cd "$music" && later_start "$config" tone_long.mp3)
    [ "$status" -eq 0 ] || fail "the second start ended with $status: $(cat "$config/later.log")" || return 1
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    [ "$(bar_windows)" -eq 1 ] || fail "$(bar_windows) bars are shown" || return 1
    # Only the one bar writes the profile, and only at its exit.
    [ "$(cat "$config/lumbra.ini")" = "$before" ] || fail "the profile was written before the exit" || return 1
    kill -TERM "$player_pid"
    wait_exit || return 1
    grep -q '^winposX=' "$config/lumbra.ini" || fail "the bar did not write the profile at its exit"
}

t_a_crashed_run_does_not_stop_the_next_start() {
    local config
    start_fresh_player || return 1
    kill -9 "$player_pid"
    wait "$player_pid" 2>/dev/null
    [ -S "$XDG_RUNTIME_DIR/lumbra.socket" ] || fail "no socket was left to test with" || return 1
    start_player "$config" || return 1
    wait_title "Lumbra β"
}

t_a_malformed_hand_over_is_dropped_with_a_line() {
    local config
    start_fresh_player || return 1
    if ! python3 - "$XDG_RUNTIME_DIR/lumbra.socket" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
s.sendall(b"\xff\xff\xff\xffquit")
s.settimeout(10)
assert s.recv(1) == b"", "the bar answered a malformed message"
PY
    then
        fail "the connection was not dropped"
        return 1
    fi
    grep -q 'dropped a malformed hand-over' "$config/player.log" || fail "no line on stderr" || return 1
    kill -0 "$player_pid" || fail "the bar ended"
}

sound_case t_a_second_start_plays_its_file_with_play_after_drop_off
t_a_second_start_plays_its_file_with_play_after_drop_off() {
    local music config status
    music=$(new_music tone_medium)
    config=$(new_config "[Lumbra Section]" "DragAndDropPlay mode=0" "Play mode=0")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    rig_record_start "$rig_dir/rec.raw" || return 1
    status=$(cd "$music" && later_start "$config" tone_medium.mp3)
    [ "$status" -eq 0 ] || fail "the second start ended with $status: $(cat "$config/later.log")" || return 1
    wait_title "LUM-BRA♪-tone_medium-end" || return 1
    rig_record_stop
    expect_one_tone "$rig_dir/rec.raw" 550
}

# gio finds the player through its desktop entry, installed here in a data folder of the test's
# own and made the default for MP3 files in the profile folder.
sound_case t_gio_open_plays_the_file_in_the_running_bar
t_gio_open_plays_the_file_in_the_running_bar() {
    local music config data default type
    command -v gio >/dev/null || { skip "no gio"; return; }
    music=$(new_music tone_medium)
    config=$(new_config "[Lumbra Section]" "DragAndDropPlay mode=0" "Play mode=0")
    data=$(mktemp -d "$rig_dir/data.XXXXXX")
    mkdir -p "$data/applications"
    sed -e "s|^Exec=.*|Exec=$player %F|" -e "s|^TryExec=.*|TryExec=$player|" \
        "$here/../../resources/io.github.lumbra.Lumbra.desktop" \
        >"$data/applications/io.github.lumbra.Lumbra.desktop"
    printf '[Default Applications]\naudio/mpeg=io.github.lumbra.Lumbra.desktop\n' \
        >"$config/mimeapps.list"
    # Only when gio would start this player: never another program that opens MP3 files.
    default=$(XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" gio mime audio/mpeg 2>/dev/null)
    case "$default" in
    *": io.github.lumbra.Lumbra.desktop"*) ;;
    *) skip "gio does not take the test's desktop entry"; return ;;
    esac
    type=$(XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" gio info -a standard::content-type \
        "$music/tone_medium.mp3" 2>/dev/null)
    case "$type" in
    *"standard::content-type: audio/mpeg"*) ;;
    *) skip "gio does not see the file as audio/mpeg"; return ;;
    esac
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    rig_record_start "$rig_dir/rec.raw" || return 1
    XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" timeout 20 gio open "$music/tone_medium.mp3" \
        >>"$config/later.log" 2>&1 || fail "gio open failed: $(cat "$config/later.log")" || return 1
    wait_title "LUM-BRA♪-tone_medium-end" || return 1
    rig_record_stop
    expect_one_tone "$rig_dir/rec.raw" 550
    [ "$(bar_windows)" -eq 1 ] || fail "$(bar_windows) bars are shown"
}

t_a_flood_of_bad_hand_overs_shows_one_message_and_the_bar_answers() {
    local music config i pids=() failed=0
    music=$(new_music tone_medium)
    for i in $(seq 40); do : >"$music/bad$i.mp3"; done
    config=$(new_config "[Lumbra Section]" "DragAndDropPlay mode=1" "Play mode=0")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    for i in $(seq 40); do
        later_start "$config" "$music/bad$i.mp3" >"$config/status.$i" &
        pids+=($!)
    done
    wait "${pids[@]}"
    for i in $(seq 40); do [ "$(cat "$config/status.$i")" -eq 0 ] || failed=$((failed + 1)); done
    [ "$failed" -eq 0 ] || fail "$failed later starts failed: $(cat "$config/later.log")" || return 1
    kill -0 "$player_pid" || fail "the bar ended" || return 1
    [ "$(windows_named ファイルが読み込めません | wc -l)" -eq 1 ] ||
        fail "$(windows_named ファイルが読み込めません | wc -l) file messages are shown" || return 1
    # The others were written to standard error, one line each.
    [ "$(grep -c '^lumbra: ファイルが読み込めません: .*/bad[0-9]*\.mp3が読み込めません$' "$config/player.log")" -eq 39 ] ||
        fail "not 39 lines for the other files" || return 1
    close_window_named ファイルが読み込めません Return || return 1
    # The bar still answers: a good file handed over plays.
    [ "$(later_start "$config" "$music/tone_medium.mp3")" -eq 0 ] ||
        fail "the last start failed: $(cat "$config/later.log")" || return 1
    wait_title "LUM-BRA♪-tone_medium-PLAY"
}
