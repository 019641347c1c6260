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

# Plays the startup folder's tracks in order for a few seconds and checks the recording.
gapless_check_folder() {
    local music config
    music=$(new_music "$@")
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1" "Play mode=2")
    rig_record_start "$rig_dir/rec.raw"
    sleep 2
    start_player "$config" || return 1
    sleep 4
    stop_player
    sleep 0.5
    rig_record_stop
    local span longest
    read -r span longest < <(gapless_silence "$rig_dir/rec.raw")
    echo "    span $span frames, longest silence $longest frames"
    [ "$span" -gt 88200 ] || fail "too little sound: $span frames"
    # A millisecond at most: the tones cross zero, they are never silent for longer.
    [ "$longest" -le 44 ] || fail "a silent run of $longest frames between tracks"
}

t_gapless_tracks_in_order_at_44100_leave_no_silence() {
    gapless_check_folder tone_short tone_medium
}

t_gapless_tracks_in_order_at_48000_leave_no_silence() {
    gapless_check_folder tone_48k_a tone_48k_b
}
