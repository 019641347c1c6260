# shellcheck shell=bash
# The bar on its own: start, play, keys, exit, signals, the bar's menu.

t_first_start_shows_the_bar() {
    local config
    config=$(mktemp -d "$rig_dir/config.XXXXXX")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    # No message box: the bar is the only visible window.
    [ "$(shown_windows | wc -l)" -eq 1 ] || fail "a second window is shown"
}

t_startup_folder_plays_through_the_audio_server() {
    local music config
    music=$(new_music tone_long)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1")
    rig_record_start "$rig_dir/rec.raw"
    sleep 1
    start_player "$config" || return 1
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    sleep 2
    rig_record_stop
    local peak
    peak=$(rig_peak "$rig_dir/rec.raw")
    awk -v p="$peak" 'BEGIN { exit !(p > 0.1) }' || fail "no sound reached the audio server (peak $peak)"
}

t_in_order_mode_goes_on_to_the_first_track_after_the_last() {
    local music config
    music=$(new_music tone_short tone_medium)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1" "Play mode=2")
    start_player "$config" || return 1
    # Name order puts tone_medium first; the last track, tone_short, plays first and then wraps.
    wait_title "LUM-BRA♪-tone_medium-PLAY" 10 || return 1
}

t_escape_plays_the_shown_track_and_keeps_the_bar() {
    local music config
    music=$(new_music tone_long)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key --window "$window" Escape
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    kill -0 "$player_pid" || fail "the bar closed"
}

t_exit_button_saves_the_settings_and_ends() {
    local config
    config=$(new_config "; kept comment" "[Lumbra Section]" "Play mode=7" "windowpos mode=2" \
        "[Other Section]" "Other key=kept")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + WIDTH - 4)) $((Y + HEIGHT / 2)) click 1
    wait_exit || return 1
    local ini="$config/lumbra.ini"
    grep -qx 'Play mode=7' "$ini" || fail "Play mode not kept: $(cat "$ini")"
    grep -qx 'windowpos mode=2' "$ini" || fail "windowpos mode not kept"
    grep -qx 'Path=' "$ini" || fail "empty Path not written"
    grep -q '^winposX=' "$ini" || fail "position not written"
    grep -qx 'Other key=kept' "$ini" || fail "other section lost"
    grep -qx '; kept comment' "$ini" || fail "comment lost"
}

t_terminate_signal_saves_the_settings() {
    local config
    config=$(mktemp -d "$rig_dir/config.XXXXXX")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    kill -TERM "$player_pid"
    wait_exit || return 1
    grep -qx 'Play mode=0' "$config/lumbra.ini" || fail "settings not saved on SIGTERM"
    grep -q '^winposY=' "$config/lumbra.ini" || fail "position not saved on SIGTERM"
}

t_terminate_signal_ends_an_open_dialog_too() {
    local config
    config=$(mktemp -d "$rig_dir/config.XXXXXX")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The add button sits left of the exit button.
    xdotool mousemove --sync $((X + WIDTH * 134 / 159)) $((Y + HEIGHT / 2)) click 1
    wait_windows 2 || return 1
    kill -TERM "$player_pid"
    wait_exit || return 1
    grep -qx 'Play mode=0' "$config/lumbra.ini" || fail "settings not saved"
}

t_bar_menu_opens_the_properties_sheet() {
    local config
    config=$(mktemp -d "$rig_dir/config.XXXXXX")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + WIDTH - 4)) $((Y + HEIGHT / 2)) click 3
    wait_windows 2 || return 1
    # The second item is the properties sheet.
    xdotool key Down Down Return
    local sheet=
    for _ in $(seq 50); do
        sheet=$(xdotool search --onlyvisible --name '^設定$' 2>/dev/null | head -n 1)
        [ -n "$sheet" ] && break
        sleep 0.1
    done
    [ -n "$sheet" ] || fail "the properties sheet did not open"
}
