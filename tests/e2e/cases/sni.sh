# shellcheck shell=bash
# The tray icon on a desktop whose tray host speaks StatusNotifierItem: the test's own watcher and
# host (sni_host.py) reads the item and its exported menu and drives them over the session bus.
# The watcher lives only while its test runs, so the players of the other tests see none and
# embed their icon in the XEmbed tray host.

sni_host=(/usr/bin/python3 "$here/sni_host.py")

# Starts the watcher and waits until it owns its name; sets sni_items and sni_watcher_pid.
sni_start() {
    sni_items="$rig_dir/sni.items"
    "${sni_host[@]}" watch "$sni_items" >>"$rig_dir/sni.log" 2>&1 &
    sni_watcher_pid=$!
    poll 20 bus_name_owned org.kde.StatusNotifierWatcher ||
        fail "the StatusNotifierWatcher did not start: $(cat "$rig_dir/sni.log")"
}

sni_stop() {
    kill "$sni_watcher_pid" 2>/dev/null || true
    wait "$sni_watcher_pid" 2>/dev/null || true
}

# Waits until an item has registered with the watcher.
sni_wait_item() { poll 20 test -s "$sni_items" || fail "no item registered with the watcher"; }

# Runs a host command on the registered item (see sni_host.py).
sni() { "${sni_host[@]}" "$1" "$sni_items" "${@:2}"; }

# True when the menu as the host last read it, one item a line, is $1.
sni_menu_is() { [ "$(sni menu)" = "$1" ]; }

# Waits until the menu as the host shows it (read at the item's registration and then only on
# LayoutUpdated, never asked to show) is the given lines; an empty list is an empty menu.
sni_expect_menu() {
    local state=$1 expected=
    shift
    [ $# -eq 0 ] || expected=$(printf '%s\n' "$@")
    poll 20 sni_menu_is "$expected" ||
        fail "$state: the host shows [$(sni menu | paste -sd '|')]," \
            "expected [$(echo "$expected" | paste -sd '|')]"
}

# The menu's items below the track items, as they are in every state.
sni_menu_tail=("プロパティ" "ファイルを加える" "-" "Lumbraの終了")

# A folder of three tracks of a minute each, a, b and c, so that none ends while the case reads
# the menu (long_track: mprisplayback.sh); sets music.
sni_music() {
    long_track 60 tone || return 1
    mv "$music/tone.mp3" "$music/a.mp3" && cp "$music/a.mp3" "$music/b.mp3" &&
        cp "$music/a.mp3" "$music/c.mp3"
}

# Sets the bar's play mode as a desktop's media widget does, by MPRIS's LoopStatus.
set_loop_status() {
    dbus-send --session --print-reply --dest="$mpris_name" /org/mpris/MediaPlayer2 \
        org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player \
        string:LoopStatus variant:string:"$1" >/dev/null
}

sni_case() {
    # The last track starts and repeats, so that it still plays however slowly the test runs.
    sni_music || fail "the tracks cannot be made" || return 1
    start_on_folder "$music" "LUM-BRA♪-c-PLAY" "DragAndDropPlay mode=1" "Play mode=1" ||
        return 1
    sni_wait_item || return 1

    local item
    item=$(sni item) || fail "the item cannot be read" || return 1
    [ "$item" = "$(printf '%s\n' "Title=Lumbra" "icon pixmap" "ToolTip=Lum-Bra♪" "Menu=/MenuBar")" ] ||
        fail "the item shows [$(echo "$item" | paste -sd '|')]" || return 1
    # One icon: none is also embedded in the XEmbed tray host that runs beside.
    ! tray_icon 1 >/dev/null || fail "an XEmbed icon is shown as well" || return 1

    # The host never asks the menu to show: it shows what it read at the registration, or on
    # the menu's last LayoutUpdated.
    sni_expect_menu playing "停止" "一時停止" "-" "-" "${sni_menu_tail[@]}" || return 1
    sni click "一時停止" || fail "the click on 一時停止 failed" || return 1
    wait_title "Lum-Bra♪-c-PAUSE" || return 1
    sni_expect_menu paused "再生" "-" "-" "${sni_menu_tail[@]}" || return 1
    # Activate is the press on the icon: it plays when paused.
    sni activate || fail "Activate failed" || return 1
    wait_title "Lum-Bra♪-c-PLAY" || return 1
    sni_expect_menu "playing again" "停止" "一時停止" "-" "-" "${sni_menu_tail[@]}" || return 1

    # In list order the track items name the tracks around the current one, and follow each
    # advance.
    wait_mpris || return 1
    set_loop_status Playlist || fail "LoopStatus cannot be set" || return 1
    sni_expect_menu "in order" "停止" "一時停止" "-" "前の曲はb" "-" "${sni_menu_tail[@]}" ||
        return 1
    sni click "前の曲はb" || fail "the click on 前の曲はb failed" || return 1
    wait_title "LUM-BRA♪-b-PLAY" || return 1
    sni_expect_menu "back to b" "停止" "一時停止" "-" "次の曲はc" "前の曲はa" "-" \
        "${sni_menu_tail[@]}" || return 1
    sni click "次の曲はc" || fail "the click on 次の曲はc failed" || return 1
    wait_title "LUM-BRA♪-c-PLAY" || return 1
    sni_expect_menu "on to c" "停止" "一時停止" "-" "前の曲はb" "-" "${sni_menu_tail[@]}" ||
        return 1
    sni click "停止" || fail "the click on 停止 failed" || return 1
    wait_title "Lum-Bra♪-c-STOP" || return 1
    sni_expect_menu stopped "再生" "-" "前の曲はb" "-" "${sni_menu_tail[@]}" || return 1

    # The sheet, which no double click can open here, from the menu. The click returns while the
    # sheet is open, and the menu offers nothing until it closes.
    sni click "プロパティ" || fail "the click on プロパティ did not return" || return 1
    wait_window_named "設定" || return 1
    sni_expect_menu "sheet open" || return 1
    close_window_named "設定" Escape || return 1
    sni_expect_menu "sheet closed" "再生" "-" "前の曲はb" "-" "${sni_menu_tail[@]}" || return 1

    # A right click on the drag handle minimises the bar; the menu then brings it back.
    pointer_to "$window" 2 "HEIGHT / 2" click 3
    sni_expect_menu minimised "バーを表示" "再生" "-" "前の曲はb" "-" "${sni_menu_tail[@]}" ||
        return 1
    sni click "バーを表示" || fail "the click on バーを表示 failed" || return 1
    sni_expect_menu "shown again" "再生" "-" "前の曲はb" "-" "${sni_menu_tail[@]}" || return 1
    poll 20 bar_shown || fail "the bar is not shown again" || return 1

    # A host that draws no menu asks the player to show its own: the call returns while that menu
    # is open.
    sni contextmenu || fail "ContextMenu did not return while the menu is open" || return 1
    wait_windows 2 || return 1
    close_menu "the player's own" || return 1

    sni click "Lumbraの終了" || fail "the click on Lumbraの終了 failed" || return 1
    wait_exit || return 1
    [ "$player_status" -eq 0 ] || fail "the player ended with status $player_status"
}

t_sni_host_reads_and_drives_the_item_and_its_menu() {
    local status
    sni_start || return 1
    sni_case
    status=$?
    stop_player
    sni_stop
    return "$status"
}
