# shellcheck shell=bash
# Bad and odd files in a startup folder, each beside one good track, in in-order mode with play
# after adding on. The good track, last in name order, plays first; at its end the player wraps
# to the odd file, and the user sees the file message, a quiet skip or a normal play. Whatever
# happened, the good track then still plays at the play-shown key, heard at its own pitch.

badinput_good_pitch=550 # tone_medium
badinput_lead_bytes=35280 # 200 ms of the recording (44100 Hz, 2 channels, 16 bits)

badinput_recording="$rig_dir/badinput.raw"
badinput_message=ファイルが読み込めません

# Starts the recorder, which runs through the whole case so that its size marks a moment, and
# the player on $music; waits until the good track plays.
badinput_start() {
    rig_record_start "$badinput_recording" || return 1
    start_on_folder "$music" "LUM-BRA♪-b_good-PLAY" "DragAndDropPlay mode=1" "Play mode=2"
}

# The play-shown key plays the good track, the one shown: heard at its pitch.
badinput_good_track_still_plays() {
    local rec=$badinput_recording from to
    focus_window "$window"
    from=$(recorded_bytes "$rec")
    xdotool key --window "$window" Escape
    wait_title "LUM-BRA♪-b_good-PLAY" || return 1
    # Less than the track lasts, so that nothing after it is heard.
    rig_wait_sound "$rec" "$from" 0.5 || fail "the good track is not heard after the odd file" ||
        return 1
    to=$(recorded_bytes "$rec")
    expect_pitch "$(pitch_between "$rec" "$from" "$to")" $badinput_good_pitch \
        "the good track after the odd file"
}

# A folder with the good track as b_good.mp3 and, made by the command in $2.., the odd file
# $1 (a path inside the folder is "$music/$1"). Sets music.
badinput_folder() {
    music=$(mktemp -d "$rig_dir/music.XXXXXX")
    cp "$fixtures/tone_medium.mp3" "$music/b_good.mp3"
    local name=$1
    shift
    "$@" "$music/$name"
}

make_empty() { : >"$1"; }
make_zeros() { head -c 20000 /dev/zero >"$1"; }
make_text() { printf 'This is a note, not a song.\n%.0s' $(seq 200) >"$1"; }
make_tag_only() { # an ID3v2.3 tag of 1000 bytes of padding and nothing after it
    { printf 'ID3\003\000\000\000\000\007\150'; head -c 1000 /dev/zero; } >"$1"
}
make_fifo() { mkfifo "$1"; }
make_short_tone() { cp "$fixtures/tone_short.mp3" "$1"; }
make_truncated() { head -c 3000 "$fixtures/tone_long.mp3" >"$1"; }
make_tail_junk() { cp "$fixtures/tail_junk.mp3" "$1"; }
make_broken_link() { ln -s "$(dirname "$1")/gone.mp3" "$1"; }

# One case: a folder holding the good track and the odd file $2 made by $3, the player started
# on it, the check $1 of what the user sees (given $2 and the rest), and the good track played
# afterwards. The recorder and the player are stopped whatever happened.
badinput_case() {
    local check=$1 name=$2 maker=$3 status=0
    shift 3
    if printf '%s' "$name" | iconv -f utf-8 -t utf-8 >/dev/null 2>&1; then
        echo "    case: $name"
    else
        echo "    case: $(printf '%q' "$name")"
    fi
    badinput_folder "$name" "$maker"
    { badinput_start && "$check" "$name" "$@" && badinput_good_track_still_plays; } || status=1
    rig_record_stop
    stop_player
    return $status
}

# The file is listed and refused when its turn comes: the file message shows (Return closes
# it, as its OK button has the focus), and the title shows the good track, which the refused
# open closed, stopped.
badinput_expect_message() {
    local name=$1
    # A track that the start-up listed and that is gone when its turn comes.
    [ "$name" = a_missing.mp3 ] && rm "$music/$name"
    wait_window_named "$badinput_message" || return 1
    [ "$(title)" = "Lum-Bra♪-b_good-STOP" ] || fail "$name: title '$(title)' under the message" ||
        return 1
    close_window_named "$badinput_message" Return
}

# The file is never listed: the good track alone plays on, wrapping to itself, and no message
# shows.
badinput_expect_skip() {
    local name=$1 rec=$badinput_recording from
    from=$(recorded_bytes "$rec")
    sleep 3 # through the good track's end and its second start
    window_named_gone "$badinput_message" || fail "$name: a message is shown" || return 1
    [ "$(title)" = "LUM-BRA♪-b_good-PLAY" ] || fail "$name: title '$(title)'" || return 1
    expect_pitch "$(pitch_between "$rec" "$from")" $badinput_good_pitch \
        "$name: only the good track plays"
}

# The file plays as any track when its turn comes: its title shows ($3; a name that is not
# UTF-8 shows with replacement characters, matched by pattern when $3 is empty), its tone is
# heard at pitch $2 (0: too short to measure), and then the good track follows.
badinput_expect_play() {
    local name=$1 pitch=$2 shown=$3 rec=$badinput_recording from to
    if [ -n "$shown" ]; then
        wait_title "LUM-BRA♪-$shown-PLAY" || return 1
    else
        local deadline=$((SECONDS + 10))
        until [[ "$(title)" == LUM-BRA♪-a_*-PLAY ]] || [ $SECONDS -ge $deadline ]; do
            sleep 0.05
        done
        [[ "$(title)" == LUM-BRA♪-a_*-PLAY ]] || fail "never played: title '$(title)'" || return 1
    fi
    # Each title shows as the track before has its last 200 ms still to sound, the next track
    # queued behind them: the odd file sounds from 200 ms after its title to 200 ms after the
    # good track's.
    from=$(($(recorded_bytes "$rec") + badinput_lead_bytes))
    wait_title "LUM-BRA♪-b_good-PLAY" || return 1
    to=$(($(recorded_bytes "$rec") + badinput_lead_bytes))
    rig_wait_bytes "$rec" "$to" || return 1
    window_named_gone "$badinput_message" || fail "a message is shown" || return 1
    [ "$pitch" -eq 0 ] || expect_pitch "$(pitch_between "$rec" "$from" "$to")" "$pitch" \
        "the odd file's tone"
}

sound_case t_bad_files_show_the_file_message
t_bad_files_show_the_file_message() {
    local row
    for row in "a_empty.mp3 make_empty" "a_zeros.mp3 make_zeros" "a_text.mp3 make_text" \
        "a_tag only.mp3 make_tag_only" "a_missing.mp3 make_short_tone"; do
        badinput_case badinput_expect_message "${row% *}" "${row##* }" || return 1
    done
}

sound_case t_files_that_are_no_mp3_file_are_skipped_quietly
# Files that are no MP3 by their name, and entries that are no file to play (a FIFO, a link to
# nothing).
t_files_that_are_no_mp3_file_are_skipped_quietly() {
    local row
    for row in "a_notes.txt make_text" "a_song.mp3.bak make_short_tone" \
        "a_no extension make_short_tone" "a_tone.wav make_short_tone" "a_fifo.mp3 make_fifo" \
        "a_broken link.mp3 make_broken_link"; do
        badinput_case badinput_expect_skip "${row% *}" "${row##* }" || return 1
    done
}

sound_case t_odd_but_playable_files_play_normally
# Odd but playable files, and odd names: blanks, shell and command-string characters, Japanese,
# dots, bytes that are not UTF-8.
t_odd_but_playable_files_play_normally() {
    local row name maker pitch shown
    # name | maker | pitch heard (0: too short to measure) | name shown in the title
    local rows=(
        "a_short.MP3|make_short_tone|440|a_short"
        "a_cut short.mp3|make_truncated|0|a_cut short"
        "a_junk after the frames.mp3|make_tail_junk|440|a_junk after the frames"
        "a_ -dash; \$(x) 'q' \"d\" [1] & %s.mp3|make_short_tone|440|a_ -dash; \$(x) 'q' \"d\" [1] & %s"
        "a_song type MPEGVideo alias x.mp3|make_short_tone|440|a_song type MPEGVideo alias x"
        "a_日本語の曲.mp3|make_short_tone|440|a_日本語の曲"
        "a_many.dots.in.it.mp3|make_short_tone|440|a_many.dots.in.it"
        $'a_\x93\xfa\x96\x7b.mp3|make_short_tone|440|'
    )
    for row in "${rows[@]}"; do
        IFS='|' read -r name maker pitch shown <<<"$row"
        badinput_case badinput_expect_play "$name" "$maker" "$pitch" "$shown" || return 1
    done
}
