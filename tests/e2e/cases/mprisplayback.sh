# shellcheck shell=bash
# The desktop's media controls on what is heard: position, length, seeking and volume through
# playerctl.

# The player's own Position property in seconds: playerctl itself adds the time gone by since it
# last read it.
position_now() {
    mpris_get Position | awk '{ printf "%.6f\n", $NF / 1000000 }'
}

# A new folder, set in music, holding a file of $1 seconds of sound made with sox and lame: a
# linear sweep from 200 Hz up by 90 Hz a second ("sweep"), or a steady tone of 440 Hz ("tone"),
# as $2 says; named $2.mp3.
long_track() {
    local seconds=$1 kind=$2 synth dir
    dir=$(mktemp -d "$rig_dir/music.XXXXXX")
    music=$dir
    case $kind in
    sweep) synth="sine 200:$((200 + 90 * seconds))" ;;
    *) synth="sine 440" ;;
    esac
    # shellcheck disable=SC2086
    { sox -q -n -r 44100 -c 2 -b 16 "$dir/$kind.wav" synth "$seconds" $synth vol 0.5 &&
        lame --quiet -b 128 "$dir/$kind.wav" "$dir/$kind.mp3" && rm "$dir/$kind.wav"; } ||
        fail "sox or lame failed"
}

# Starts the player on the folder of long_track, playing its file $1 from the start, and waits
# until the player is on the session bus; sets config.
play_long_track() {
    start_on_folder "$music" "LUM-BRA♪-$1-PLAY" "DragAndDropPlay mode=1" || return 1
    wait_mpris
}

t_mpris_metadata_has_the_length() {
    local length
    start_on_tracks tone_long "LUM-BRA♪-tone_long-PLAY" "DragAndDropPlay mode=1" || return 1
    wait_mpris || return 1
    length=$(player_ctl metadata mpris:length)
    # A tone of 3 s, in microseconds, give or take the encoder's padding.
    near "${length:-0}" 3000000 3 || fail "length ${length:-none}, expected 3000000" || return 1
    [[ "$(mpris_get CanSeek)" == *"boolean true"* ]] || fail "CanSeek: $(mpris_get CanSeek)"
}

# Plays an 8 s tone; reads the position once it is heard and a second later.
play_and_read_positions() {
    play_long_track tone || return 1
    wait_sound_in "$recording" || return 1
    first=$(position_now)
    sleep 1
    later=$(position_now)
}

sound_case t_mpris_position_advances_with_the_sound
t_mpris_position_advances_with_the_sound() {
    local recording first later heard
    long_track 8 tone || return 1
    recording=$rig_dir/position.raw
    with_recording "$recording" play_and_read_positions || return 1
    # Once the tone is heard the position is past its start, and it goes on.
    awk -v a="${first:-0}" -v b="${later:-0}" 'BEGIN { exit !(a > 0 && b > a && b < 8) }' ||
        fail "position ${first:-none} then ${later:-none} s" || return 1
    # What has been heard by then: at least as long as the position told.
    heard=$(sounds_in "$recording" | awk '{ total += $2 - $1 } END { print total + 0 }')
    awk -v p="$later" -v h="$heard" 'BEGIN { exit !(h + 0.3 >= p) }' ||
        fail "position $later s, but $heard s heard"
}

# Plays a 20 s sweep and asks for second 10 once it is heard.
play_and_go_to_second_10() {
    play_long_track sweep || return 1
    wait_sound_in "$recording" || return 1
    sleep 0.5
    player_ctl position 10 || fail "playerctl position 10 failed" || return 1
    sleep 1.5
}

sound_case t_mpris_position_10_goes_on_from_second_10
t_mpris_position_10_goes_on_from_second_10() {
    local recording heard first_hz last_hz
    long_track 20 sweep || return 1
    recording=$rig_dir/seek.raw
    with_recording "$recording" play_and_go_to_second_10 || return 1
    heard=$(sounds_in "$recording")
    # The sweep from its start, then a jump to where second 10 of the file stands: 1100 Hz,
    # rising from there.
    read -r _ _ first_hz last_hz _ <<<"$(echo "$heard" | sed -n 2p)"
    near "${first_hz:-0}" 1100 3 ||
        fail "after the seek heard from ${first_hz:-nothing} Hz, expected 1100 Hz: $heard" || return 1
    awk -v a="$first_hz" -v b="$last_hz" 'BEGIN { exit !(b > a) }' ||
        fail "after the seek the sweep does not rise: $heard"
}

# Two tracks of 20 s in order: the largest offset ends the first at once, as its end does, and
# the second plays; the smallest takes that one back to its start.
t_mpris_seek_by_the_largest_offset_plays_the_next_track() {
    local music config position first
    long_track 20 sweep || return 1
    first=$music
    long_track 20 tone || return 1
    mv "$music/tone.mp3" "$first/" && music=$first
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "Play mode=2")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    wait_mpris || return 1
    # The shown track is the last one listed; back to the first.
    mpris_call Play || return 1
    wait_title "LUM-BRA♪-tone-PLAY" || return 1
    mpris_call Previous || return 1
    wait_title "LUM-BRA♪-sweep-PLAY" || return 1
    mpris_call Seek int64:9223372036854775807 || fail "Seek failed" || return 1
    wait_title "LUM-BRA♪-tone-PLAY" 5 || return 1
    sleep 2
    mpris_call Seek int64:-9223372036854775808 || fail "Seek failed" || return 1
    position=$(position_now)
    awk -v p="${position:-99}" 'BEGIN { exit !(p < 1) }' ||
        fail "position ${position:-none} s after the smallest offset" || return 1
    [ "$(title)" = "LUM-BRA♪-tone-PLAY" ] || fail "title $(title)"
}

# A second of what plays.
one_second() {
    sleep 1
}

sound_case t_mpris_volume_half_halves_the_amplitude
t_mpris_volume_half_halves_the_amplitude() {
    local full half
    long_track 12 tone || return 1
    play_long_track tone || return 1
    sleep 0.5
    with_recording "$rig_dir/full.raw" one_second || return 1
    player_ctl volume 0.5 || fail "playerctl volume 0.5 failed" || return 1
    [ "$(player_ctl volume)" = 0.500000 ] || fail "volume reads $(player_ctl volume)" || return 1
    sleep 0.5
    with_recording "$rig_dir/half.raw" one_second || return 1
    full=$(rig_peak "$rig_dir/full.raw")
    half=$(rig_peak "$rig_dir/half.raw")
    near "$half" "$(awk -v f="$full" 'BEGIN { print f / 2 }')" 2 ||
        fail "peak $full at full volume, $half at half"
}
