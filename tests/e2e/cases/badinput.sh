# shellcheck shell=bash
# Bad and odd files in a startup folder, each beside one good track, in in-order mode with play
# after adding on. The good track, last in name order, plays first; at its end the player wraps
# to the odd file, and the user sees the file message, a quiet skip or a normal play. Whatever
# happened, the good track then still plays at the play-shown key, heard at its own pitch.

badinput_good_pitch=550 # tone_medium

# A recorder of the null sink that runs through a whole case; with a short latency its file
# grows in step with the sound, so a byte offset marks a moment.
badinput_record_start() {
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 \
        --latency-msec=20 >"$1" &
    badinput_record_pid=$!
}

badinput_record_stop() {
    kill "$badinput_record_pid" 2>/dev/null || true
    wait "$badinput_record_pid" 2>/dev/null || true
}

badinput_mark() { stat -c %s "$1"; }

# The pitch in Hz of what was recorded in $1 from byte $2 (to byte $3, or to the end): the
# frequency that holds the most power, so that the tail of the sound before, still on its way
# through the audio server at the first mark, cannot move it. 0 when nothing sounded.
badinput_pitch() {
    local from=$(($2 / 4 * 4)) to=${3:-}
    local part="$1.part"
    if [ -n "$to" ]; then
        tail -c +$((from + 1)) "$1" | head -c $((to - from)) >"$part"
    else
        tail -c +$((from + 1)) "$1" >"$part"
    fi
    [ -s "$part" ] || { echo 0; return; }
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$part" -n remix 1 stat -freq 2>&1 |
        awk 'NF == 2 && $1 + 0 > 0 { power[$1] += $2 }
             END { for (f in power) if (power[f] > best) { best = power[f]; bin = f }
                   print (best > 0 ? bin + 0 : 0) }'
}

# Fails unless pitch $1 lies within 3% of $2.
badinput_expect_pitch() {
    awk -v p="$1" -v want="$2" 'BEGIN { exit !(p > want * 0.97 && p < want * 1.03) }' ||
        fail "heard ${1} Hz, expected ${2} Hz ($3)"
}

# The visible file-message box of the player, if one is shown.
badinput_message_box() {
    xdotool search --all --onlyvisible --pid "$player_pid" --name '^ファイルが読み込めません$' \
        2>/dev/null | head -n 1
}

# Starts the player on $music, waits until the good track plays, then makes the odd file
# missing when $1 says so.
badinput_start() {
    local config
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1" \
        "Play mode=2")
    badinput_record_start "$rig_dir/badinput.raw"
    sleep 2 # the null sink's monitor gives nothing for its first moments
    start_player "$config" || return 1
    wait_title "LUM-BRA♪-b_good-PLAY" || return 1
}

# The play-shown key plays the good track, the one shown: heard at its pitch.
badinput_good_track_still_plays() {
    local rec="$rig_dir/badinput.raw" from to
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    from=$(badinput_mark "$rec")
    xdotool key --window "$window" Escape
    wait_title "LUM-BRA♪-b_good-PLAY" || return 1
    # Less than the track lasts, so that nothing after it is heard.
    sleep 0.9
    to=$(badinput_mark "$rec")
    badinput_expect_pitch "$(badinput_pitch "$rec" "$from" "$to")" $badinput_good_pitch \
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

# Each file of this table is listed and refused: the file message, caption and OK button, and
# the title keeps the good track's text. "missing" is a track removed after the start-up listed
# it.
t_bad_files_show_the_file_message() {
    local row name maker box
    for row in "a_empty.mp3 make_empty" "a_zeros.mp3 make_zeros" "a_text.mp3 make_text" \
        "a_tag only.mp3 make_tag_only" "a_missing.mp3 make_short_tone"; do
        name=${row% *}
        maker=${row##* }
        echo "    case: $name"
        badinput_folder "$name" "$maker"
        badinput_start || { badinput_record_stop; return 1; }
        [ "$name" = a_missing.mp3 ] && rm "$music/$name"
        box=
        for _ in $(seq 100); do
            box=$(badinput_message_box)
            [ -n "$box" ] && break
            sleep 0.1
        done
        [ -n "$box" ] || { badinput_record_stop; fail "$name: no file message"; return 1; }
        [ "$(title)" = "LUM-BRA♪-b_good-PLAY" ] ||
            { badinput_record_stop; fail "$name: title '$(title)' under the message"; return 1; }
        # The OK button has the focus, as the user finds it.
        xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
        xdotool key Return 2>/dev/null
        for _ in $(seq 50); do
            [ -z "$(badinput_message_box)" ] && break
            sleep 0.1
        done
        [ -z "$(badinput_message_box)" ] ||
            { badinput_record_stop; fail "$name: the message did not close"; return 1; }
        badinput_good_track_still_plays || { badinput_record_stop; fail "in case $name"; return 1; }
        badinput_record_stop
        stop_player
    done
}

# Files that are no MP3 by their name, and entries that are no file to play (a FIFO, a link to
# nothing), are never listed: the good track alone plays on, wrapping to itself, and no message
# is shown.
t_files_that_are_no_mp3_file_are_skipped_quietly() {
    local row name maker rec="$rig_dir/badinput.raw" from
    for row in "a_notes.txt make_text" "a_song.mp3.bak make_short_tone" \
        "a_no extension make_short_tone" "a_tone.wav make_short_tone" "a_fifo.mp3 make_fifo" \
        "a_broken link.mp3 make_broken_link"; do
        name=${row% *}
        maker=${row##* }
        echo "    case: $name"
        badinput_folder "$name" "$maker"
        badinput_start || { badinput_record_stop; return 1; }
        from=$(badinput_mark "$rec")
        # Through the good track's end and its second start.
        sleep 3
        [ -z "$(badinput_message_box)" ] ||
            { badinput_record_stop; fail "$name: a message is shown"; return 1; }
        [ "$(title)" = "LUM-BRA♪-b_good-PLAY" ] ||
            { badinput_record_stop; fail "$name: title '$(title)'"; return 1; }
        badinput_expect_pitch "$(badinput_pitch "$rec" "$from")" $badinput_good_pitch \
            "$name: only the good track plays" || { badinput_record_stop; return 1; }
        badinput_good_track_still_plays || { badinput_record_stop; fail "in case $name"; return 1; }
        badinput_record_stop
        stop_player
    done
}

# Odd but playable files and names play as any track: their title shows, their sound is heard
# at the tone's pitch, and the good track follows.
t_odd_but_playable_files_play_normally() {
    local row name maker pitch shown rec="$rig_dir/badinput.raw" from to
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
        echo "    case: $(printf '%s' "$name" | iconv -f utf-8 -t utf-8 -c)"
        badinput_folder "$name" "$maker"
        badinput_start || { badinput_record_stop; return 1; }
        if [ -n "$shown" ]; then
            wait_title "LUM-BRA♪-$shown-PLAY" || { badinput_record_stop; return 1; }
        else
            # A name that is not UTF-8 shows with replacement characters.
            local deadline=$((SECONDS + 10))
            until [[ "$(title)" == LUM-BRA♪-a_*-PLAY ]] || [ $SECONDS -ge $deadline ]; do
                sleep 0.05
            done
            [[ "$(title)" == LUM-BRA♪-a_*-PLAY ]] ||
                { badinput_record_stop; fail "the odd name never played: '$(title)'"; return 1; }
        fi
        from=$(badinput_mark "$rec")
        wait_title "LUM-BRA♪-b_good-PLAY" || { badinput_record_stop; return 1; }
        to=$(badinput_mark "$rec")
        [ -z "$(badinput_message_box)" ] ||
            { badinput_record_stop; fail "$name: a message is shown"; return 1; }
        if [ "$pitch" -gt 0 ]; then
            badinput_expect_pitch "$(badinput_pitch "$rec" "$from" "$to")" "$pitch" "$shown" ||
                { badinput_record_stop; return 1; }
        fi
        badinput_good_track_still_plays || { badinput_record_stop; fail "in case $shown"; return 1; }
        badinput_record_stop
        stop_player
    done
}
