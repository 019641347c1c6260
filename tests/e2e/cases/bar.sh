# shellcheck shell=bash
# The bar on its own: start, play, keys, exit, signals, the bar's menu.

t_first_start_shows_the_bar() {
    start_fresh_player || return 1
    # No message box: the bar is the only visible window.
    bar_alone || fail "a second window is shown"
}

sound_case t_a_track_at_another_rate_is_heard_at_its_pitch_for_its_length
t_a_track_at_another_rate_is_heard_at_its_pitch_for_its_length() {
    local tone_start tone_end
    rig_record_start "$rig_dir/rec.raw" || return 1
    start_on_tracks pitch_22k "LUM-BRA♪-pitch_22k-end" "DragAndDropPlay mode=1" || return 1
    rig_record_stop
    # A 1.5 s tone of 440 Hz in a 22050 Hz file.
    expect_one_tone "$rig_dir/rec.raw" 440 || return 1
    near "$(awk -v s="$tone_start" -v e="$tone_end" 'BEGIN { print e - s }')" 1.5 15 ||
        fail "heard for $tone_start..$tone_end s, expected 1.5 s" || return 1
}

sound_case t_in_order_mode_plays_the_tracks_in_list_order_and_wraps
t_in_order_mode_plays_the_tracks_in_list_order_and_wraps() {
    rig_record_start "$rig_dir/rec.raw" || return 1
    start_on_tracks "order_1 order_2 order_3" "" "DragAndDropPlay mode=1" "Play mode=2" || return 1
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
    local step spot shown hold
    start_on_tracks rising "Lumbra β" || return 1
    rig_record_start "$rig_dir/rec.raw" || return 1
    # Where the bar is clicked (play shown, pause, play, stop, play), the title that follows and
    # how long it is held.
    for step in "1175 LUM-BRA♪-rising-PLAY 2" "315 Lum-Bra♪-rising-PAUSE 1" \
        "125 Lum-Bra♪-rising-PLAY 1" "215 Lum-Bra♪-rising-STOP 1" "125 Lum-Bra♪-rising-PLAY 1"; do
        read -r spot shown hold <<<"$step"
        click_bar "$spot"
        wait_title "$shown" || return 1
        sleep "$hold"
    done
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
    start_on_tracks tone_long "Lumbra β" || return 1
    focus_window "$window"
    xdotool key --window "$window" Escape
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    kill -0 "$player_pid" || fail "the bar closed"
}

t_space_goes_between_pause_and_play_and_never_exits() {
    start_on_tracks tone_long "Lumbra β" || return 1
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

# Right-click the exit ring for the menu, Escape, Space: the focus is still on pause, which the
# right click did not take to the exit button, so Space pauses and the player runs on.
t_space_after_the_exit_buttons_menu_presses_what_had_the_focus() {
    start_on_tracks tone_long "Lumbra β" "Play mode=1" || return 1
    click_bar 1175 # play shown
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    click_bar 315 # pause: the focus goes on to play, which takes its place
    wait_title "Lum-Bra♪-tone_long-PAUSE" || return 1
    click_exit_button 3
    wait_windows 2 || return 1
    close_menu "the exit button's" || return 1
    xdotool key --window "$window" space
    poll 20 title_is "Lum-Bra♪-tone_long-PLAY" && return 0
    ! player_ended || fail "Space ended the player" || return 1
    fail "title is '$(title)', expected 'Lum-Bra♪-tone_long-PLAY'"
}

t_exit_button_saves_the_settings_and_ends() {
    local config
    config=$(new_config "; kept comment" "[Lumbra Section]" "Play mode=7" "windowpos mode=2" \
        "[Other Section]" "Other key=kept")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    click_exit_button 1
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
    start_fresh_player || return 1
    kill -TERM "$player_pid"
    wait_exit || return 1
    grep -qx 'Play mode=0' "$config/lumbra.ini" || fail "settings not saved on SIGTERM"
    grep -q '^winposY=' "$config/lumbra.ini" || fail "position not saved on SIGTERM"
}

t_terminate_signal_ends_an_open_dialog_too() {
    local config
    start_fresh_player || return 1
    click_bar 1340 # add, left of the exit button
    wait_windows 2 || return 1
    kill -TERM "$player_pid"
    wait_exit || return 1
    grep -qx 'Play mode=0' "$config/lumbra.ini" || fail "settings not saved"
}

t_bar_menu_opens_the_properties_sheet() {
    start_fresh_player || return 1
    click_exit_button 3
    wait_windows 2 || return 1
    # The second item is the properties sheet.
    xdotool key Down Down Return
    wait_window_named 設定
}

t_menu_keys_open_the_bar_menu_under_the_track_list() {
    local key bar_x bar_y bar_width bar_height
    start_on_tracks tone_long "Lumbra β" || return 1
    focus_window "$window"
    for key in Menu shift+F10; do
        xdotool key --window "$window" "$key"
        wait_windows 2 || fail "$key showed no menu" || return 1
        geometry_of "$window"
        bar_x=$X bar_y=$Y bar_width=$WIDTH bar_height=$HEIGHT
        geometry_of "$(popup_window)"
        # The track list, which has the focus at start, begins 38 of the bar's 159 units from
        # its left edge and is as high as the bar.
        near "$((X - bar_x))" $((bar_width * 38 / 159)) 5 ||
            fail "$key: the menu is at $X $Y, the bar at $bar_x $bar_y" || return 1
        near "$Y" $((bar_y + bar_height)) 2 ||
            fail "$key: the menu is at $X $Y, the bar at $bar_x $bar_y" || return 1
        close_menu "$key" || return 1
    done
    [ "$(title)" = "Lumbra β" ] || fail "the title is '$(title)'"
}

t_without_an_audio_output_the_message_says_so() {
    local named_window
    # An audio server that is not there, and no other way to play.
    PULSE_SERVER="unix:$rig_dir/no-such-server" SDL_AUDIODRIVER=pulseaudio \
        start_on_tracks tone_long "" "DragAndDropPlay mode=1" || return 1
    wait_window_named オーディオ出力を開けません || return 1
    window_named_gone ファイルが読み込めません || fail "the file was blamed" || return 1
    focus_window "$named_window"
    xdotool key Return 2>/dev/null
    kill -0 "$player_pid" || fail "the bar closed"
}
