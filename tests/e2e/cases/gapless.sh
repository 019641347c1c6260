# shellcheck shell=bash
# Tracks in order through the audio server: no silence between them, and a lost audio server.

# Prints, for a raw 44.1 kHz stereo recording: the frames from the first to the last audible
# one, and the longest silent run between them, in frames.
gapless_silence() {
    od -An -v -td2 -w4 "$1" | awk '
        { loud = ($1 > 64 || $1 < -64 || $2 > 64 || $2 < -64) }
        loud { if (first == "") first = NR; else if (NR - last - 1 > longest) longest = NR - last - 1; last = NR }
        END { if (first == "") print 0, 0; else print last - first + 1, longest + 0 }'
}

# Plays the startup folder's tracks in order for a few seconds and checks the recording: no
# silent run longer than $1 frames between the first and the last sound.
gapless_check_folder() {
    local allowed=$1
    rig_record_start "$rig_dir/rec.raw" || return 1
    start_on_tracks "${*:2}" "" "DragAndDropPlay mode=1" "Play mode=2" || return 1
    # Three seconds of sound: several joins, the wrap from the last track to the first among them.
    rig_wait_sound "$rig_dir/rec.raw" 0 3 || return 1
    stop_player
    rig_record_stop
    local span longest
    read -r span longest < <(gapless_silence "$rig_dir/rec.raw")
    echo "    span $span frames, longest silence $longest frames"
    [ "$span" -gt 88200 ] || fail "too little sound: $span frames"
    [ "$longest" -le "$allowed" ] || fail "a silent run of $longest frames between tracks"
}

sound_case t_gapless_tracks_in_order_at_44100_leave_no_silence
# A millisecond at most: the tones cross zero, they are never silent for longer.
t_gapless_tracks_in_order_at_44100_leave_no_silence() {
    gapless_check_folder 44 tone_short tone_medium
}

sound_case t_gapless_tracks_in_order_at_48000_leave_no_silence
t_gapless_tracks_in_order_at_48000_leave_no_silence() {
    gapless_check_folder 44 tone_48k_a tone_48k_b
}

sound_case t_gapless_tracks_of_two_rates_pause_only_for_the_reopen
# Another rate needs another output: the pause is that of opening it, a tenth of a second at
# most, not that of closing the old one.
t_gapless_tracks_of_two_rates_pause_only_for_the_reopen() {
    gapless_check_folder 4410 tone_short tone_48k_a
}

# Once the audio server has come back: play is pressed and two seconds of sound are recorded.
gapless_play_on_the_new_server() {
    rig_record_start "$rig_dir/rec.raw" || return 1
    click_bar 120 # play
    wait_title "Lum-Bra♪-tone_long-PLAY" || return 1
    rig_wait_sound "$rig_dir/rec.raw" 0 2.5 || return 1
    rig_record_stop
    local span longest
    read -r span longest < <(gapless_silence "$rig_dir/rec.raw")
    echo "    $span frames of sound on the new audio server"
    [ "$span" -gt 88200 ] || fail "too little sound on the new audio server"
}

sound_case t_a_lost_audio_server_stops_the_play_and_the_next_play_sounds
t_a_lost_audio_server_stops_the_play_and_the_next_play_sounds() {
    local config
    start_on_tracks tone_long "LUM-BRA♪-tone_long-PLAY" "DragAndDropPlay mode=1" || return 1
    rig_audio_stop
    wait_title "Lum-Bra♪-tone_long-STOP" || return 1
    # The file is not at fault: no message box over the bar.
    bar_alone || fail "a message box is shown" || return 1
    grep -q "audio output was lost" "$config/player.log" || fail "the reason is not logged"
    rig_audio_start
    focus_window "$window"
    gapless_play_on_the_new_server
}

sound_case t_an_audio_server_restarted_while_stopped_serves_the_next_play
t_an_audio_server_restarted_while_stopped_serves_the_next_play() {
    start_on_tracks tone_long "LUM-BRA♪-tone_long-PLAY" "DragAndDropPlay mode=1" || return 1
    click_bar 210 # stop; the output is kept for a quick restart
    wait_title "Lum-Bra♪-tone_long-STOP" || return 1
    rig_audio_stop
    rig_audio_start
    gapless_play_on_the_new_server
}
