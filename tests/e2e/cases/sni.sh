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
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null |
            grep -q 'boolean true' && return 0
        sleep 0.1
    done
    fail "the StatusNotifierWatcher did not start: $(cat "$rig_dir/sni.log")"
}

sni_stop() {
    kill "$sni_watcher_pid" 2>/dev/null || true
    wait "$sni_watcher_pid" 2>/dev/null || true
}

# Waits until an item has registered with the watcher.
sni_wait_item() {
    for _ in $(seq 100); do
        [ -s "$sni_items" ] && return 0
        sleep 0.1
    done
    fail "no item registered with the watcher"
}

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

# The visible window of the player with the given title, if one is shown.
sni_window_named() {
    xdotool search --all --onlyvisible --pid "$player_pid" --name "^$1\$" 2>/dev/null | head -n 1
}

# Waits until the player shows a window with title $1, then closes it with key $2.
sni_close_window() {
    local shown=
    for _ in $(seq 100); do
        shown=$(sni_window_named "$1")
        [ -n "$shown" ] && break
        sleep 0.1
    done
    [ -n "$shown" ] || fail "no window '$1' opened" || return 1
    xdotool windowactivate --sync "$shown" 2>/dev/null || xdotool windowfocus --sync "$shown"
    xdotool key "$2" 2>/dev/null
    for _ in $(seq 50); do
        [ -z "$(sni_window_named "$1")" ] && return 0
        sleep 0.1
    done
    fail "the window '$1' did not close"
}

sni_case() {
    local music config
    music=$(new_music tone_long)
    # The track plays at start and repeats, so that it still plays however slowly the test runs.
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1" \
        "Play mode=1")
    start_player "$config" || return 1
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    sni_wait_item || return 1

    local item
    item=$(sni item) || fail "the item cannot be read" || return 1
    [ "$item" = "$(printf '%s\n' "Title=Lumbra" "icon pixmap" "ToolTip=Lum-Bra♪" "Menu=/MenuBar")" ] ||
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
    sni_close_window "設定" Escape || return 1

    # A host that draws no menu asks the player to show its own: the call returns while that menu
    # is open.
    sni contextmenu || fail "ContextMenu did not return while the menu is open" || return 1
    wait_windows 2 || return 1
    xdotool key Escape
    for _ in $(seq 50); do
        [ "$(shown_windows | wc -l)" -eq 1 ] && break
        sleep 0.1
    done
    [ "$(shown_windows | wc -l)" -eq 1 ] || fail "the player's menu did not close" || return 1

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
