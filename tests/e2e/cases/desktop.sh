# shellcheck shell=bash
# The bar on the desktop: its icon in the tray host, the icon's menu, and moving the bar by its
# handle and by its surface.

# Succeeds when window $1 sits inside one of the tray host's windows.
inside_tray_host() {
    local hosts w=$1
    hosts=$(for h in $(xdotool search --class trayer 2>/dev/null); do printf '0x%x\n' "$h"; done)
    while w=$(parent_window "$w") && [ -n "$w" ]; do
        grep -qix "$w" <<<"$hosts" && return 0
    done
    return 1
}

# Reads the bar's position into bar_x and bar_y.
bar_position() {
    geometry_of "$window"
    bar_x=$X
    bar_y=$Y
}

# Waits (up to ten seconds) until the bar stands $3 to $4 pixels right of x $1 and $5 pixels
# below y $2, as the moves sent to it take effect; bar_x and bar_y then hold where it is.
wait_bar_moved() {
    local deadline=$((SECONDS + 10))
    while bar_position; do
        [ $((bar_x - $1)) -ge "$3" ] && [ $((bar_x - $1)) -le "$4" ] && [ $((bar_y - $2)) -eq "$5" ] &&
            return 0
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# Moves the pointer from where it is by ($1, $2) in ten steps, as a hand would.
drag_by() {
    local x0 y0 i
    eval "$(xdotool getmouselocation --shell)"
    x0=$X
    y0=$Y
    for i in $(seq 10); do
        xdotool mousemove --sync $((x0 + $1 * i / 10)) $((y0 + $2 * i / 10))
        sleep 0.05
    done
}

t_tray_icon_is_embedded_in_the_tray_host() {
    local icon
    start_fresh_player || return 1
    icon=$(tray_icon) || fail "no tray icon" || return 1
    inside_tray_host "$icon" || fail "the icon is not inside the tray host"
}

t_tray_icon_appears_once_a_tray_host_starts() {
    local icon
    rig_tray_stop
    start_fresh_player || { rig_tray_start; return 1; }
    # Without a tray host the bar runs on and says nothing.
    sleep 1
    bar_alone || { rig_tray_start; fail "a second window is shown"; return 1; }
    rig_tray_start || return 1
    icon=$(tray_icon 10) || fail "no tray icon after the tray host started" || return 1
    inside_tray_host "$icon" || fail "the icon is not inside the tray host"
}

t_tray_icon_press_pauses_and_then_plays() {
    local icon
    start_on_tracks tone_long "LUM-BRA♪-tone_long-PLAY" "DragAndDropPlay mode=1" || return 1
    icon=$(tray_icon) || fail "no tray icon" || return 1
    pointer_to "$icon" "WIDTH / 2" "HEIGHT / 2" click 1
    wait_title "Lum-Bra♪-tone_long-PAUSE" || return 1
    # Past the double-click interval, so that the second press is a press of its own.
    sleep 1
    xdotool click 1
    wait_title "Lum-Bra♪-tone_long-PLAY"
}

popup_shown() { [ -n "$(popup_window)" ]; }

# Opens the tray icon's menu and clicks its last item, the exit; waits until the player ends
# with status 0.
exit_by_tray_menu() {
    local icon
    icon=$(tray_icon) || fail "no tray icon" || return 1
    pointer_to "$icon" "WIDTH / 2" "HEIGHT / 2" click 3
    # Any window but the bar: where a frame holds the bar, the frame is what is shown.
    poll 20 popup_shown || fail "no menu opened" || return 1
    # The exit item is the menu's last.
    pointer_to "$(popup_window)" "WIDTH / 2" "HEIGHT - 6" click 1
    wait_exit || return 1
    [ "$player_status" -eq 0 ] || fail "the player ended with status $player_status"
}

t_tray_menu_exit_ends_the_player_and_writes_the_profile() {
    local config
    start_fresh_player || return 1
    exit_by_tray_menu || return 1
    local ini="$config/lumbra.ini"
    grep -qx 'Play mode=0' "$ini" || fail "settings not written: $(cat "$ini" 2>&1)" || return 1
    grep -q '^winposX=' "$ini" || fail "position not written"
}

# A window manager's frame that Qt read before it was laid out (made at 1 x 1 pixel) holds
# nothing of the bar, and Qt keeps it: the exit saves the bar's own place and size, not the
# frame's.
t_a_frame_read_before_its_layout_is_not_saved_as_the_bar() {
    local config framer
    g++ -std=c++20 -O2 -Wall -Wextra -o "$rig_dir/unlaidframe" "$here/unlaidframe.cpp" -lxcb ||
        fail "the frame maker does not build" || return 1
    start_fresh_player || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local x=$X y=$Y bar_width=$WIDTH bar_height=$HEIGHT
    "$rig_dir/unlaidframe" "$window" >"$rig_dir/unlaidframe.out" &
    framer=$!
    for _ in $(seq 50); do
        grep -q framed "$rig_dir/unlaidframe.out" && break
        sleep 0.1
    done
    sleep 0.5 # for the bar to take the notice of its new place
    exit_by_tray_menu
    local status=$?
    kill "$framer" 2>/dev/null
    wait "$framer" 2>/dev/null
    [ $status -eq 0 ] || return 1
    local saved expected
    expected="winposX=$((x + 5)) winposY=$((y + 5)) winposW=$bar_width winposH=$bar_height"
    saved=$(grep '^winpos[XYWH]=' "$config/lumbra.ini" | paste -sd ' ')
    [ "$saved" = "$expected" ] || fail "saved [$saved], expected [$expected]"
}

t_dragging_the_handle_moves_the_bar() {
    start_fresh_player || return 1
    bar_position
    local start_x=$bar_x start_y=$bar_y
    # Pressed 2 pixels into the handle, which sits at the bar's top-left corner.
    xdotool mousemove --sync $((start_x + 2)) $((start_y + 2)) mousedown 1
    drag_by 120 70
    # The bar follows on one move in four: four more moves around the end point make sure one of
    # them moves it.
    eval "$(xdotool getmouselocation --shell)"
    local end_x=$X end_y=$Y
    for dx in 1 0 1 0; do
        xdotool mousemove --sync $((end_x + dx)) "$end_y"
        sleep 0.05
    done
    xdotool mouseup 1
    wait_bar_moved "$start_x" "$start_y" 122 123 72
    # Each move brings the handle's corner under the cursor: the bar has gone the dragged
    # distance and the 2 pixels of the press.
    local moved_x=$((bar_x - start_x)) moved_y=$((bar_y - start_y))
    if [ "$moved_x" -lt 122 ] || [ "$moved_x" -gt 123 ] || [ "$moved_y" -ne 72 ]; then
        fail "the bar moved by ($moved_x, $moved_y), expected (122, 72)"
    fi
}

t_dragging_the_surface_twice_keeps_the_pressed_point_under_the_cursor() {
    start_fresh_player || return 1
    local drag
    for drag in "100 60" "-70 40"; do
        read -r dx dy <<<"$drag"
        bar_position
        local start_x=$bar_x start_y=$bar_y
        # The gap between the add button and the exit button.
        pointer_to "$window" "WIDTH * 144 / 159" "HEIGHT / 2" mousedown 1
        drag_by "$dx" "$dy"
        xdotool mouseup 1
        wait_bar_moved "$start_x" "$start_y" "$dx" "$dx" "$dy"
        [ $((bar_x - start_x)) -eq "$dx" ] && [ $((bar_y - start_y)) -eq "$dy" ] ||
            fail "drag by ($dx, $dy) moved the bar by ($((bar_x - start_x)), $((bar_y - start_y)))" ||
            return 1
    done
}
