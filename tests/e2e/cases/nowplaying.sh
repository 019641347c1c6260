# shellcheck shell=bash
# What the desktop is told of the open track: a notification when a track starts and no suspend
# while one plays, as a notification server and a desktop portal of the test's own
# (desktop_services.py) on the rig's session bus record them; and the tray icon's tooltip, as
# the StatusNotifierItem host of sni.sh reads it and its NewToolTip signals.

desktop_services=(/usr/bin/python3 "$here/desktop_services.py")

# Starts the services, silent ones ($1 = silent) never answering a notification; sets
# services_dir and services_pid.
services_start() {
    services_dir=$(mktemp -d "$rig_dir/services.XXXXXX")
    "${desktop_services[@]}" serve "$services_dir" "$@" >>"$services_dir/log" 2>&1 &
    services_pid=$!
    poll 20 bus_name_owned org.freedesktop.portal.Desktop ||
        fail "the notification server and portal did not start: $(cat "$services_dir/log")"
}

services_stop() {
    kill "$services_pid" 2>/dev/null || true
    wait "$services_pid" 2>/dev/null || true
}

notices() { "${desktop_services[@]}" notices "$services_dir"; }
notice_count() { notices | wc -l; }
has_notices() { [ "$(notice_count)" -eq "$1" ]; }
# The inhibitions held now, one a line; then a line of counts.
inhibiting() { "${desktop_services[@]}" inhibiting "$services_dir"; }
held_now() { inhibiting | sed '$d'; }
holds() { [ "$(held_now)" = "$1" ]; }

# A 30-second tone tagged with the title "Title $2", artist and album, and with a cover when
# $3 is given, as $1/$2.mp3.
tagged_track() {
    local cover=()
    [ -z "${3:-}" ] || cover=(--ti "$3")
    sox -q -n -r 44100 -c 2 -b 16 "$1/$2.wav" synth 30 sine 440 vol 0.5 &&
        LC_ALL=C.UTF-8 lame --quiet -b 128 --tt "Title $2" --ta "Artist" --tl "アルバム" \
            "${cover[@]}" "$1/$2.wav" "$1/$2.mp3" && rm "$1/$2.wav"
}

tooltip_is() { [ "$(sni tooltip | sed -n 1p)" = "$1" ]; }
# Waits until the item's ToolTip title is $1 (its line breaks as \n) and its text empty.
wait_tooltip() {
    poll 20 tooltip_is "$1" || fail "ToolTip is '$(sni tooltip | paste -sd '|')', expected '$1'" ||
        return 1
    [ -z "$(sni tooltip | sed -n 2p)" ] || fail "ToolTip text '$(sni tooltip | sed -n 2p)'"
}

# Runs a step of the walk: the MPRIS call $1, then waits for the title $2, the tooltip $3, $4
# notifications and the inhibitions $5.
walk_step() {
    mpris_call "$1" || fail "$1 failed" || return 1
    wait_title "$2" || return 1
    wait_tooltip "$3" || return 1
    poll 20 has_notices "$4" || fail "after $1: $(notice_count) notifications, expected $4" ||
        return 1
    poll 20 holds "$5" || fail "after $1: held [$(held_now | paste -sd '|')], expected [$5]"
}

nowplaying_case() {
    local music config newtooltips expected image
    music=$(mktemp -d "$rig_dir/music.XXXXXX")
    printf '\x89PNG\r\n\x1a\ncover of d' >"$music/cover.png"
    for name in a b c; do tagged_track "$music" "$name" || fail "sox or lame failed" || return 1; done
    tagged_track "$music" d "$music/cover.png" || fail "sox or lame failed" || return 1
    rm "$music/cover.png"
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "Play mode=2" "Notify mode=1")
    start_player "$config" || return 1
    wait_title "Lumbra β" || return 1
    wait_mpris || return 1
    sni_wait_item || return 1
    wait_tooltip "Lum-Bra♪" || return 1

    # The shown track is the last one listed: d, then three tracks back.
    walk_step Play "LUM-BRA♪-d-PLAY" 'Lum-Bra♪\nArtist – Title d（再生中）' 1 \
        "Artist – Title d (flags 4)" || return 1
    # The cover is the tag's picture, in the file the player keeps while the track is current.
    image=$(notices | cut -d '|' -f 4 | tr -d ' ')
    image=${image#file://}
    [ "$(cat "$image" 2>/dev/null)" = "$(printf '\x89PNG\r\n\x1a\ncover of d')" ] ||
        fail "the image at '$image' is not d's cover" || return 1
    walk_step Previous "LUM-BRA♪-c-PLAY" 'Lum-Bra♪\nArtist – Title c（再生中）' 2 \
        "Artist – Title c (flags 4)" || return 1
    walk_step Previous "LUM-BRA♪-b-PLAY" 'Lum-Bra♪\nArtist – Title b（再生中）' 3 \
        "Artist – Title b (flags 4)" || return 1
    walk_step Previous "LUM-BRA♪-a-PLAY" 'Lum-Bra♪\nArtist – Title a（再生中）' 4 \
        "Artist – Title a (flags 4)" || return 1
    walk_step Pause "Lum-Bra♪-a-PAUSE" 'Lum-Bra♪\nArtist – Title a（一時停止）' 4 "" || return 1
    walk_step Play "Lum-Bra♪-a-PLAY" 'Lum-Bra♪\nArtist – Title a（再生中）' 4 \
        "Artist – Title a (flags 4)" || return 1
    walk_step Stop "Lum-Bra♪-a-STOP" 'Lum-Bra♪\nArtist – Title a（停止）' 4 "" || return 1
    walk_step Play "Lum-Bra♪-a-PLAY" 'Lum-Bra♪\nArtist – Title a（再生中）' 5 \
        "Artist – Title a (flags 4)" || return 1
    # Each of the eight tooltips above was announced, at least.
    newtooltips=$(sni newtooltips)
    [ "$newtooltips" -ge 8 ] || fail "$newtooltips NewToolTip signals" || return 1

    # One notification, each new track replacing it; the first has d's cover.
    expected=$(printf '%s\n' \
        "0 | Title d | Artist\\nアルバム | file://" \
        "41 | Title c | Artist\\nアルバム |" \
        "41 | Title b | Artist\\nアルバム |" \
        "41 | Title a | Artist\\nアルバム |" \
        "41 | Title a | Artist\\nアルバム |")
    [ "$(notices | cut -d '|' -f 1-4 | sed -E 's#(file://)[^ ]*#\1#; s/ +$//')" = "$expected" ] ||
        fail "notifications: $(notices | paste -sd '#')" || return 1
    [ "$(notices | cut -d '|' -f 5-8 | sort -u)" = \
        " Lumbra | io.github.lumbra.Lumbra | io.github.lumbra.Lumbra | x-gnome.music" ] ||
        fail "names and hints: $(notices | cut -d '|' -f 5-8 | sort -u)" || return 1

    # The exit releases what is held: closed, or gone with the player.
    mpris_quit || return 1
    wait_exit || return 1
    poll 20 holds "" || fail "held after the exit: $(held_now)" || return 1
    inhibiting | tail -n 1 | grep -q '^most 1,' || fail "$(inhibiting | tail -n 1)"
}

t_nowplaying_notifies_new_tracks_inhibits_while_playing_and_tells_the_tray() {
    local status
    sni_start || return 1
    services_start || { sni_stop; return 1; }
    nowplaying_case
    status=$?
    stop_player
    services_stop
    sni_stop
    return "$status"
}

silent_case() {
    local music
    music=$(mktemp -d "$rig_dir/music.XXXXXX")
    for name in a b; do tagged_track "$music" "$name" || fail "sox or lame failed" || return 1; done
    start_on_folder "$music" "Lumbra β" "Play mode=2" "Notify mode=1" || return 1
    wait_mpris || return 1
    # The bar and its remote go on answering while the notification waits for its answer.
    mpris_call Play || return 1
    wait_title "LUM-BRA♪-b-PLAY" || return 1
    poll 20 holds "Artist – Title b (flags 4)" || fail "held: $(held_now)" || return 1
    mpris_call Previous || return 1
    wait_title "LUM-BRA♪-a-PLAY" || return 1
    click_bar 300
    wait_title "Lum-Bra♪-a-PAUSE" || return 1
    poll 20 holds "" || fail "held while paused: $(held_now)" || return 1
    [ "$(notice_count)" -eq 0 ] || fail "a silent server got $(notice_count) notifications"
}

t_nowplaying_a_notification_server_that_never_answers_holds_nothing_up() {
    local status
    services_start silent || return 1
    silent_case
    status=$?
    stop_player
    services_stop
    return "$status"
}
