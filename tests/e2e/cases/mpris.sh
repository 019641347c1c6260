# shellcheck shell=bash
# Media keys and desktop media widgets: the player on the session bus, driven with dbus-send.

# Asks the player to end, as a desktop's media widget does, and waits for the answer.
mpris_quit() {
    dbus-send --session --print-reply --dest="$mpris_name" /org/mpris/MediaPlayer2 \
        org.mpris.MediaPlayer2.Quit >/dev/null
}

t_mpris_play_pause_starts_the_shown_track() {
    start_on_tracks tone_long "Lumbra β" || return 1
    wait_mpris || return 1
    mpris_get PlaybackStatus | grep -q '"Stopped"' || fail "status before: $(mpris_get PlaybackStatus)" || return 1
    mpris_call PlayPause || fail "PlayPause failed" || return 1
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    mpris_get PlaybackStatus | grep -q '"Playing"' || fail "status: $(mpris_get PlaybackStatus)" || return 1
    mpris_get Metadata | grep -q '"tone_long"' || fail "metadata: $(mpris_get Metadata)"
}

t_mpris_next_in_order_mode_moves_to_the_next_track() {
    start_on_tracks "tone_long tone_medium" "Lumbra β" "Play mode=2" || return 1
    wait_mpris || return 1
    # The shown track is the last one listed; back to the first, then next.
    mpris_call Play || return 1
    wait_title "LUM-BRA♪-tone_medium-PLAY" || return 1
    mpris_call Previous || return 1
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    mpris_call Next || return 1
    wait_title "LUM-BRA♪-tone_medium-PLAY"
}

t_mpris_stop_while_nothing_plays_does_nothing() {
    start_on_tracks tone_long "Lumbra β" || return 1
    wait_mpris || return 1
    # The answer comes after the request has been handled.
    mpris_call Stop || fail "Stop failed" || return 1
    [ "$(title)" = "Lumbra β" ] || fail "title is '$(title)'" || return 1
    mpris_get PlaybackStatus | grep -q '"Stopped"' || fail "status: $(mpris_get PlaybackStatus)"
}

t_mpris_quit_exits_as_the_exit_button_does() {
    local config
    start_fresh_player || return 1
    wait_mpris || return 1
    mpris_quit || fail "Quit failed" || return 1
    wait_exit || return 1
    grep -qx 'Play mode=0' "$config/lumbra.ini" || fail "settings not saved on Quit"
}

t_mpris_announces_the_playing_track_to_the_desktop() {
    local music config monitor_pid
    start_on_tracks tone_long "Lumbra β" || return 1
    wait_mpris || return 1
    dbus-monitor --session \
        "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='/org/mpris/MediaPlayer2'" \
        >"$config/signals.txt" 2>/dev/null &
    monitor_pid=$!
    # The monitor is listening once it has given up its own name on the bus.
    for _ in $(seq 50); do grep -q 'member=NameLost' "$config/signals.txt" && break; sleep 0.1; done
    mpris_call PlayPause || return 1
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    local ok=1
    for _ in $(seq 100); do
        if grep -q '"Playing"' "$config/signals.txt" &&
            grep -q "file://$music/tone_long.mp3" "$config/signals.txt"; then
            ok=0
            break
        fi
        sleep 0.1
    done
    kill "$monitor_pid" 2>/dev/null
    wait "$monitor_pid" 2>/dev/null
    [ "$ok" -eq 0 ] || fail "no PropertiesChanged with the status and url: $(cat "$config/signals.txt")"
}

t_without_a_session_bus_the_bar_runs_alone() {
    DBUS_SESSION_BUS_ADDRESS="unix:path=$rig_dir/no-bus.sock" \
        start_on_tracks tone_long "LUM-BRA♪-tone_long-PLAY" "DragAndDropPlay mode=1"
}

# Opens the bar's menu, prints its height in pixels and closes it.
bar_menu_height() {
    click_exit_button 3
    wait_windows 2 || return 1
    geometry_of "$(popup_window)"
    close_menu >/dev/null
    echo "$HEIGHT"
}

# Prints a new music folder holding tagged.mp3, tone_long with the tags and a front cover of
# the PNG signature and $1; the other arguments are lame's tag options.
tagged_music() {
    local music
    music=$(mktemp -d "$rig_dir/music.XXXXXX")
    printf '\x89PNG\r\n\x1a\n%s' "$1" >"$music/cover.png"
    LC_ALL=C.UTF-8 lame --quiet --mp3input "${@:2}" --ti "$music/cover.png" \
        "$fixtures/tone_long.mp3" "$music/tagged.mp3" || fail "lame could not tag the file" || return 1
    rm "$music/cover.png"
    echo "$music"
}

t_mpris_metadata_shows_the_tags_and_the_cover() {
    local music art
    music=$(tagged_music "cover of the e2e test" --tt "Tagged Title" --ta "The Artist" \
        --tl "アルバム" --tn 3/9) || return 1
    # The bar keeps the file's name; the desktop gets the tags.
    start_on_folder "$music" "LUM-BRA♪-tagged-PLAY" "DragAndDropPlay mode=1" || return 1
    wait_mpris || return 1
    wait_player_ctl "The Artist" metadata xesam:artist || return 1
    [ "$(player_ctl metadata xesam:title)" = "Tagged Title" ] ||
        fail "title: $(player_ctl metadata xesam:title)" || return 1
    [ "$(player_ctl metadata xesam:album)" = "アルバム" ] ||
        fail "album: $(player_ctl metadata xesam:album)" || return 1
    [ "$(player_ctl metadata xesam:trackNumber)" = 3 ] ||
        fail "track number: $(player_ctl metadata xesam:trackNumber)" || return 1
    art=$(player_ctl metadata mpris:artUrl)
    art=${art#file://}
    [ "$(cat "$art" 2>/dev/null)" = "$(printf '\x89PNG\r\n\x1a\ncover of the e2e test')" ] ||
        fail "the cover at '$art' is not the tag's picture" || return 1
    [ "$(stat -c %a "$(dirname "$art")")" = 700 ] || fail "the cover's folder is not the user's only" || return 1
    mpris_call Stop || return 1
    mpris_quit || return 1
    wait_exit || return 1
    [ ! -e "$(dirname "$art")" ] || fail "the cover's folder is left after the exit"
}

# A player killed while it shows a cover leaves its covers' folder; so does a kill in the middle
# of a settings write. The next start removes both, and only those: a running process's folder
# and a file of another name stay.
t_mpris_a_killed_players_leftovers_go_at_the_next_start() {
    local music config art ended kept_folder kept_file
    music=$(tagged_music killed) || return 1
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1")
    start_player "$config" || return 1
    wait_title "LUM-BRA♪-tagged-PLAY" || return 1
    wait_mpris || return 1
    for _ in $(seq 100); do
        art=$(player_ctl metadata mpris:artUrl)
        [ -n "$art" ] && break
        sleep 0.1
    done
    art=${art#file://}
    [ -f "$art" ] || fail "no cover file: '$art'" || return 1
    kill -9 "$player_pid"
    wait "$player_pid" 2>/dev/null
    [ -d "$(dirname "$art")" ] || fail "the kill left no folder to remove" || return 1
    # What a kill during a save leaves, named after a process that has ended.
    sleep 0 &
    ended=$!
    wait "$ended"
    echo "[Lumbra Section]" >"$config/.lumbra.ini.$ended.0.tmp"
    kept_folder="$XDG_RUNTIME_DIR/lumbra-cover-$$-aB3dE9"
    mkdir -m 700 "$kept_folder"
    kept_file="$config/.lumbra.ini.$ended.0.tmp.mine"
    echo mine >"$kept_file"
    start_player "$config" || return 1
    wait_title "LUM-BRA♪-tagged-PLAY" || return 1
    local status=0
    [ ! -e "$(dirname "$art")" ] || fail "the killed player's covers' folder is still there" || status=1
    [ ! -e "$config/.lumbra.ini.$ended.0.tmp" ] || fail "the killed save's file is still there" || status=1
    [ -d "$kept_folder" ] || fail "a running process's folder was removed" || status=1
    [ -f "$kept_file" ] || fail "a file of another name was removed" || status=1
    rmdir "$kept_folder"
    return "$status"
}

t_mpris_loop_and_shuffle_change_the_play_mode() {
    local config repeating random
    start_on_tracks "tone_long tone_medium" "Lumbra β" "Play mode=0" || return 1
    wait_mpris || return 1
    [ "$(player_ctl loop)" = None ] || fail "loop before: $(player_ctl loop)" || return 1
    player_ctl loop Track
    wait_player_ctl Track loop || return 1
    [ "$(player_ctl shuffle)" = Off ] || fail "shuffle: $(player_ctl shuffle)" || return 1
    # Repeating one track the menu offers no next track; playing at random it does.
    repeating=$(bar_menu_height) || return 1
    player_ctl shuffle On
    wait_player_ctl On shuffle || return 1
    [ "$(player_ctl loop)" = Playlist ] || fail "loop while random: $(player_ctl loop)" || return 1
    random=$(bar_menu_height) || return 1
    [ "$random" -gt "$repeating" ] ||
        fail "the menu is $random px high at random, $repeating px repeating one" || return 1
    # The mode is saved at exit as the properties sheet's is.
    player_ctl loop Track
    wait_player_ctl Track loop || return 1
    mpris_quit || return 1
    wait_exit || return 1
    grep -qx 'Play mode=1' "$config/lumbra.ini" || fail "saved: $(cat "$config/lumbra.ini")"
}
