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

# Checks that the menu's layout, one item a line, is the given lines.
sni_expect_menu() {
    local state=$1 got expected
    shift
    got=$(sni menu) || fail "$state: the menu's layout cannot be read" || return 1
    expected=$(printf '%s\n' "$@")
    [ "$got" = "$expected" ] || fail "$state: menu is [$(echo "$got" | paste -sd '|')]," \
        "expected [$(echo "$expected" | paste -sd '|')]"
}

sni_case() {
    # The track plays at start and repeats, so that it still plays however slowly the test runs.
    start_on_tracks tone_long "LUM-BRA♪-tone_long-PLAY" "DragAndDropPlay mode=1" "Play mode=1" ||
        return 1
    sni_wait_item || return 1

    local item
    item=$(sni item) || fail "the item cannot be read" || return 1
    [ "$item" = "$(printf '%s\n' "Title=lumbra" "icon pixmap" "ToolTip=Lum-Bra♪" "Menu=/MenuBar")" ] ||
        fail "the item shows [$(echo "$item" | paste -sd '|')]" || return 1
    # One icon: none is also embedded in the XEmbed tray host that runs beside.
    ! tray_icon 1 >/dev/null || fail "an XEmbed icon is shown as well" || return 1

    sni_expect_menu playing "停止" "一時停止" "-" "-" "プロパティ" "ファイルを加える" "-" \
        "Lumbraの終了" || return 1
    sni click "一時停止" || fail "the click on 一時停止 failed" || return 1
    wait_title "Lum-Bra♪-tone_long-PAUSE" || return 1
    sni_expect_menu paused "再生" "-" "-" "プロパティ" "ファイルを加える" "-" "Lumbraの終了" ||
        return 1
    # Activate is the press on the icon: it plays when paused.
    sni activate || fail "Activate failed" || return 1
    wait_title "Lum-Bra♪-tone_long-PLAY" || return 1
    sni click "停止" || fail "the click on 停止 failed" || return 1
    wait_title "Lum-Bra♪-tone_long-STOP" || return 1
    sni_expect_menu stopped "再生" "-" "-" "プロパティ" "ファイルを加える" "-" "Lumbraの終了" ||
        return 1

    # The sheet, which no double click can open here, from the menu. The click returns while the
    # sheet is open.
    sni click "プロパティ" || fail "the click on プロパティ did not return" || return 1
    close_window_named "設定" Escape || return 1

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
