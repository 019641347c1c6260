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

# The sound stretches of a recording, one a line: START END FIRST_HZ LAST_HZ MEDIAN_HZ.
sounds_in() {
    rig_stretches "$1" | awk '$1 == "sound" { print $2, $3, $4, $5, $6 }'
}

sound_case t_a_track_at_another_rate_is_heard_at_its_pitch_for_its_length
t_a_track_at_another_rate_is_heard_at_its_pitch_for_its_length() {
    local music config
    music=$(new_music pitch_22k)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1")
    rig_record_start "$rig_dir/rec.raw" || return 1
    start_player "$config" || return 1
    wait_title "LUM-BRA♪-pitch_22k-end" || return 1
    rig_record_stop
    local heard start end median
    heard=$(sounds_in "$rig_dir/rec.raw")
    [ "$(echo "$heard" | grep -c .)" -eq 1 ] || fail "expected one tone, heard: ${heard:-nothing}" || return 1
    read -r start end _ _ median <<<"$heard"
    # A 1.5 s tone of 440 Hz in a 22050 Hz file.
    near "$median" 440 3 || fail "heard $median Hz, expected 440 Hz" || return 1
    near "$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" 1.5 15 ||
        fail "heard for $start..$end s, expected 1.5 s" || return 1
}

sound_case t_in_order_mode_plays_the_tracks_in_list_order_and_wraps
t_in_order_mode_plays_the_tracks_in_list_order_and_wraps() {
    local music config
    music=$(new_music order_1 order_2 order_3)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1" "Play mode=2")
    rig_record_start "$rig_dir/rec.raw" || return 1
    start_player "$config" || return 1
    # The last track appended plays first; its end wraps to the first and goes on from there.
    wait_title "LUM-BRA♪-order_2-PLAY" 10 || return 1
    wait_title "LUM-BRA♪-order_3-PLAY" 10 || return 1
    # The fourth stretch, the first track again, closes the third.
    rig_wait_stretches "$rig_dir/rec.raw" 4 || return 1
    rig_record_stop
    local heard tones lengths
    heard=$(sounds_in "$rig_dir/rec.raw" | head -n 3)
    tones=$(echo "$heard" | awk '{ printf "%s%s", sep, $5; sep = " " }')
    lengths=$(echo "$heard" | awk '{ printf "%s%.2f", sep, $2 - $1; sep = " " }')
    local expected=(742 330 495) i=0 tone length
    for tone in $tones; do
        near "$tone" "${expected[$i]}" 3 ||
            fail "heard tones $tones Hz, expected ${expected[*]} (order_3, order_1, order_2)" || return 1
        i=$((i + 1))
    done
    [ "$i" -eq 3 ] || fail "heard tones '$tones' Hz, expected ${expected[*]}" || return 1
    # Each track is 0.8 s long and is heard whole.
    for length in $lengths; do
        near "$length" 0.8 25 || fail "heard the tracks for $lengths s, expected 0.8 s each" || return 1
    done
}

sound_case t_pause_is_silent_and_play_goes_on_where_it_paused
t_pause_is_silent_and_play_goes_on_where_it_paused() {
    local music config
    music=$(new_music rising)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    rig_record_start "$rig_dir/rec.raw" || return 1
    click_bar 1175 # play shown
    wait_title "LUM-BRA♪-rising-PLAY" || return 1
    sleep 2
    click_bar 315 # pause
    wait_title "Lum-Bra♪-rising-PAUSE" || return 1
    sleep 1
    click_bar 125 # play
    wait_title "Lum-Bra♪-rising-PLAY" || return 1
    sleep 1
    click_bar 215 # stop
    wait_title "Lum-Bra♪-rising-STOP" || return 1
    sleep 1
    click_bar 125 # play
    wait_title "Lum-Bra♪-rising-PLAY" || return 1
    sleep 1
    rig_record_stop
    local all
    all=$(rig_stretches "$rig_dir/rec.raw" | paste -sd ';')
    local -a heard
    mapfile -t heard < <(sounds_in "$rig_dir/rec.raw")
    [ "${#heard[@]}" -eq 3 ] ||
        fail "expected sound, silence (paused), sound, silence (stopped), sound; heard $all" || return 1
    local end0 first0 last0 start1 end1 first1 start2 first2
    read -r _ end0 first0 last0 _ <<<"${heard[0]}"
    read -r start1 end1 first1 _ _ <<<"${heard[1]}"
    read -r start2 _ first2 _ _ <<<"${heard[2]}"
    # The file rises from 300 to 900 Hz over 6 s, 100 Hz a second.
    near "$first0" 300 10 || fail "the first play began at $first0 Hz, not 300 Hz: $all" || return 1
    awk -v a="$end0" -v b="$start1" 'BEGIN { exit !(b - a >= 0.9) }' ||
        fail "not silent while paused: $all" || return 1
    awk -v a="$end1" -v b="$start2" 'BEGIN { exit !(b - a >= 0.9) }' ||
        fail "not silent while stopped: $all" || return 1
    # Play after pause goes on at the pitch it paused at (within 0.4 s of the file), well above
    # where the file begins.
    awk -v a="$last0" -v b="$first1" 'BEGIN { d = b - a; exit !(a > 400 && d > -40 && d < 40) }' ||
        fail "paused at $last0 Hz, went on at $first1 Hz: $all" || return 1
    # Play after stop opens the file again and begins at its start.
    near "$first2" 300 10 || fail "play after stop began at $first2 Hz, not 300 Hz: $all" || return 1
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

t_space_goes_between_pause_and_play_and_never_exits() {
    local music config
    music=$(new_music tone_long)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    click_bar 1175 # play shown
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    click_bar 315 # pause
    wait_title "Lum-Bra♪-tone_long-PAUSE" || return 1
    # The click on play leaves the focus on pause, which takes play's place.
    click_bar 125 # play
    wait_title "Lum-Bra♪-tone_long-PLAY" || return 1
    local state
    for state in PAUSE PLAY PAUSE PLAY PAUSE; do
        xdotool key --window "$window" space
        wait_title "Lum-Bra♪-tone_long-$state" || return 1
        kill -0 "$player_pid" 2>/dev/null || fail "the bar closed" || return 1
    done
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
    local sheet='' deadline=$((SECONDS + 20))
    while [ -z "$sheet" ] && [ $SECONDS -lt $deadline ]; do
        sleep 0.1
        sheet=$(xdotool search --all --onlyvisible --pid "$player_pid" --name '^設定$' 2>/dev/null | head -n 1)
    done
    [ -n "$sheet" ] || fail "the properties sheet did not open"
}

# The menu window other than the bar, its top-left corner as "X Y".
menu_corner() {
    local w
    for w in $(shown_windows); do
        [ "$w" = "$window" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        echo "$X $Y"
        return 0
    done
}

t_menu_keys_open_the_bar_menu_under_the_track_list() {
    local music config key
    music=$(new_music tone_long)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    for key in Menu shift+F10; do
        xdotool key --window "$window" "$key"
        wait_windows 2 || fail "$key showed no menu" || return 1
        eval "$(xdotool getwindowgeometry --shell "$window")"
        local corner left top
        corner=$(menu_corner)
        read -r left top <<<"$corner"
        # The track list, which has the focus at start, begins 38 of the bar's 159 units from
        # its left edge and is as high as the bar.
        near "$((left - X))" $((WIDTH * 38 / 159)) 5 ||
            fail "$key: the menu is at $corner, the bar at $X $Y" || return 1
        near "$top" $((Y + HEIGHT)) 2 || fail "$key: the menu is at $corner, the bar at $X $Y" || return 1
        xdotool key Escape
        local closed=
        for _ in $(seq 100); do
            [ "$(shown_windows | wc -l)" -eq 1 ] && closed=1 && break
            sleep 0.1
        done
        [ -n "$closed" ] || fail "$key: the menu did not close" || return 1
    done
    [ "$(title)" = "Lumbra β" ] || fail "the title is '$(title)'"
}

t_without_an_audio_output_the_message_says_so() {
    local music config box=
    music=$(new_music tone_long)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1")
    # An audio server that is not there, and no other way to play.
    PULSE_SERVER="unix:$rig_dir/no-such-server" SDL_AUDIODRIVER=pulseaudio \
        start_player "$config" || return 1
    for _ in $(seq 100); do
        box=$(xdotool search --all --onlyvisible --pid "$player_pid" --name '^オーディオ出力を開けません$' \
            2>/dev/null | head -n 1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no message about the audio output" || return 1
    [ -z "$(xdotool search --all --onlyvisible --pid "$player_pid" --name '^ファイルが読み込めません$' \
        2>/dev/null)" ] || fail "the file was blamed" || return 1
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
    xdotool key Return 2>/dev/null
    kill -0 "$player_pid" || fail "the bar closed"
}
