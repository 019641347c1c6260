# shellcheck shell=bash
# The list kept across runs (Resume mode=1): the second of three tracks, a sweep, played or paused
# at second 10, the player ended through MPRIS Quit; the next start plays on (or stands paused)
# where it was, heard by the sweep's pitch.

# Asks the player to end through MPRIS, as a desktop's media widget does.
resume_quit() {
    dbus-send --session --print-reply --dest="$mpris_name" /org/mpris/MediaPlayer2 \
        org.mpris.MediaPlayer2.Quit >/dev/null
}

# A new folder, set in music: a_tone (a second of 440 Hz), b_sweep (20 s rising from 200 Hz by
# 90 Hz a second: second 10 sounds at 1100 Hz) and c_tone (a second of 660 Hz).
resume_music() {
    music=$(mktemp -d "$rig_dir/music.XXXXXX")
    { sox -q -n -r 44100 -c 2 -b 16 "$music/b.wav" synth 20 sine 200:2000 vol 0.5 &&
        lame --quiet -b 128 "$music/b.wav" "$music/b_sweep.mp3" && rm "$music/b.wav"; } ||
        fail "sox or lame failed" || return 1
    cp "$fixtures/tone_medium.mp3" "$music/a_tone.mp3"
    cp "$fixtures/tone_long.mp3" "$music/c_tone.mp3"
}

session_file() { echo "$config/lumbra/session.m3u8"; }

# The saved position in milliseconds.
saved_position() { sed -n 's/^#LUMBRA-POSITION://p' "$(session_file)"; }

# Fails unless the session file holds the three tracks in order, b_sweep current.
expect_saved_list() {
    local file expected
    file=$(session_file)
    [ -f "$file" ] || fail "no session file" || return 1
    expected=$(printf '%s\n' "$music/a_tone.mp3" "$music/b_sweep.mp3" "$music/c_tone.mp3")
    [ "$(grep -v '^#' "$file")" = "$expected" ] || fail "saved list: $(cat "$file")" || return 1
    grep -qx '#LUMBRA-CURRENT:1' "$file" || fail "saved current: $(cat "$file")"
}

# Starts on the folder in order mode with Resume mode $1, plays b_sweep, goes to its second 10,
# runs $2 (a step, or true), and quits through MPRIS.
play_second_at_10_and_quit() {
    resume_music || return 1
    start_on_folder "$music" "Lumbra β" "Play mode=2" "Resume mode=$1" || return 1
    wait_mpris || return 1
    # The shown track is the last one listed; the one before it is the sweep.
    mpris_call Play || return 1
    wait_title "LUM-BRA♪-c_tone-PLAY" || return 1
    mpris_call Previous || return 1
    wait_title "LUM-BRA♪-b_sweep-PLAY" || return 1
    player_ctl position 10 || fail "playerctl position 10 failed" || return 1
    "$2" || return 1
    resume_quit || fail "Quit failed" || return 1
    wait_exit
}

pause_there() {
    mpris_call Pause || return 1
    wait_title "Lum-Bra♪-b_sweep-PAUSE"
}

# The second start, on the same profile; heard from its start.
start_again() {
    start_player "$config" || return 1
    wait_mpris
}

start_again_and_listen() {
    start_again || return 1
    wait_title "LUM-BRA♪-b_sweep-PLAY" || return 1
    wait_sound_in "$recording" || return 1
    sleep 1.5
}

# Fails unless the first sound of the recording $1 starts at the sweep's pitch at the saved
# position (within 3%) and rises.
expect_sweep_from_saved_place() {
    local heard first_hz last_hz position want
    position=$(saved_position)
    # Saved soon after the seek to second 10.
    awk -v p="${position:-0}" 'BEGIN { exit !(p >= 10000 && p < 13000) }' ||
        fail "saved position ${position:-none} ms" || return 1
    want=$(awk -v p="$position" 'BEGIN { printf "%d", 200 + 90 * p / 1000 }')
    heard=$(sounds_in "$1")
    read -r _ _ first_hz last_hz _ <<<"$(echo "$heard" | head -n 1)"
    near "${first_hz:-0}" "$want" 3 ||
        fail "heard from ${first_hz:-nothing} Hz, expected $want Hz: $heard" || return 1
    awk -v a="$first_hz" -v b="$last_hz" 'BEGIN { exit !(b > a) }' ||
        fail "the sweep does not rise: $heard"
}

# The list as the second run holds it: quit again and read what it saved.
expect_list_kept_by_second_run() {
    resume_quit || fail "second Quit failed" || return 1
    wait_exit || return 1
    expect_saved_list
}

# Plays b_sweep from second 10 with $2 run there (a step, or true), quits, and checks that the
# state $1 was saved; then runs the next start under a recording with $3, which leaves in
# silence_before what was heard before the play, and checks that the sweep went on from its place.
resume_case() {
    local music config recording=$rig_dir/resume_$1.raw silence_before=
    play_second_at_10_and_quit 1 "$2" || return 1
    expect_saved_list || return 1
    grep -qx "#LUMBRA-STATE:$1" "$(session_file)" || fail "state: $(cat "$(session_file)")" ||
        return 1
    with_recording "$recording" "$3" || return 1
    [ -z "$silence_before" ] || fail "heard while paused: $silence_before" || return 1
    expect_sweep_from_saved_place "$recording" || return 1
    expect_list_kept_by_second_run
}

sound_case t_resume_playing_track_plays_on_from_its_place
t_resume_playing_track_plays_on_from_its_place() {
    resume_case playing true start_again_and_listen
}

# Waits for the paused bar, hears that nothing plays, then plays.
start_paused_then_play() {
    start_again || return 1
    wait_title "Lum-Bra♪-b_sweep-PAUSE" || return 1
    mpris_get PlaybackStatus | grep -q '"Paused"' ||
        fail "status: $(mpris_get PlaybackStatus)" || return 1
    sleep 1.5
    silence_before=$(sounds_in "$recording")
    mpris_call Play || return 1
    wait_title "Lum-Bra♪-b_sweep-PLAY" || return 1
    wait_sound_in "$recording" || return 1
    sleep 1.5
}

sound_case t_resume_paused_track_comes_back_paused_at_its_place
t_resume_paused_track_comes_back_paused_at_its_place() {
    resume_case paused pause_there start_paused_then_play
}

t_resume_mode_0_restores_nothing() {
    local music config
    play_second_at_10_and_quit 0 true || return 1
    [ ! -e "$config/lumbra" ] || fail "a session was written: $(ls -R "$config/lumbra")" || return 1
    start_again || return 1
    # The startup folder as always, nothing playing.
    sleep 1
    title_is "Lumbra β" || fail "title is '$(title)'" || return 1
    mpris_get PlaybackStatus | grep -q '"Stopped"' || fail "status: $(mpris_get PlaybackStatus)"
}

# Fails unless the session file is whole: the header lines and every one of $1 paths.
expect_whole_session() {
    local file=$1 count=$2
    [ "$(head -n 2 "$file")" = $'#EXTM3U\n#LUMBRA-SESSION:1' ] ||
        fail "broken header: $(head -c 200 "$file")" || return 1
    [ "$(grep -vc '^#' "$file")" -eq "$count" ] ||
        fail "$(grep -vc '^#' "$file") paths, expected $count" || return 1
    [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || fail "cut short at its end"
}

# Quits through MPRIS and kills the player with signal 9 a few milliseconds later, while it
# may be writing its session.
quit_and_kill() {
    resume_quit 2>/dev/null &
    local quitter=$!
    sleep "0.0$((RANDOM % 10))"
    kill -9 "$player_pid" 2>/dev/null
    wait "$player_pid" 2>/dev/null
    wait "$quitter" 2>/dev/null
    player_pid=
}

t_resume_kill_during_exits_never_leaves_a_broken_session() {
    local music config round file tracks=3000
    music=$(mktemp -d "$rig_dir/music.XXXXXX")
    # Many tracks with long names, so that a write takes a while: copies that share one file.
    for ((round = 0; round < tracks; round++)); do
        ln "$fixtures/tone_short.mp3" "$music/$(printf 'track_%05d_with_a_long_name_to_write' "$round").mp3"
    done
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "Resume mode=1")
    file=$(session_file)
    for ((round = 0; round < 12; round++)); do
        start_player "$config" || return 1
        wait_mpris || return 1
        # Mostly after the restore, whose end lets the exit write.
        sleep "0.$((RANDOM % 6 + 2))"
        quit_and_kill
        [ ! -e "$file" ] || expect_whole_session "$file" "$tracks" || fail "after round $round" ||
            return 1
    done
    # At least one exit got as far as its write.
    start_player "$config" || return 1
    wait_mpris || return 1
    resume_quit || fail "Quit failed" || return 1
    wait_exit || return 1
    expect_whole_session "$file" "$tracks" || return 1
    # What the killed writes left is gone once a player has started.
    [ -z "$(find "$config/lumbra" -name '*.tmp')" ] ||
        fail "left behind: $(find "$config/lumbra" -name '*.tmp')"
}
