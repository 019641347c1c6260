# shellcheck shell=bash
# The settings file at start: named after the executable, and read once, also when the command
# line's first file is played before the bar is built.

# A settings file that cannot be read (a folder at its path) is told once on standard error, the
# command line's file plays with the defaults, and the folder is still there after the exit.
t_a_settings_file_that_cannot_be_read_is_told_once_and_kept() {
    local music config lines
    music=$(new_music tone_long)
    config=$(mktemp -d "$rig_dir/config.XXXXXX")
    mkdir "$config/lumbra.ini"
    start_player "$config" "$music/tone_long.mp3" || return 1
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    lines=$(grep -c 'cannot read the profile' "$config/player.log")
    [ "$lines" -eq 1 ] || fail "told $lines times: $(cat "$config/player.log")" || return 1
    kill -TERM "$player_pid"
    wait_exit || return 1
    [ -d "$config/lumbra.ini" ] || fail "the folder at the settings file's path was replaced"
}

# A player started under another name keeps its settings in a file of that name, from the first
# read before the bar is built to the save at its exit.
t_a_renamed_player_keeps_its_settings_in_a_file_of_its_name() {
    local music config bin
    music=$(new_music tone_long)
    config=$(mktemp -d "$rig_dir/config.XXXXXX")
    printf '%s\n' "[Lumbra Section]" "Play mode=7" >"$config/otherbar.ini"
    bin=$(mktemp -d "$rig_dir/bin.XXXXXX")
    cp "$player" "$bin/otherbar"
    player="$bin/otherbar" start_player "$config" "$music/tone_long.mp3" || return 1
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    kill -TERM "$player_pid"
    wait_exit || return 1
    grep -qx 'Play mode=7' "$config/otherbar.ini" || fail "not kept: $(cat "$config/otherbar.ini")" ||
        return 1
    grep -q '^winposX=' "$config/otherbar.ini" || fail "the exit did not save to otherbar.ini" ||
        return 1
    [ ! -e "$config/lumbra.ini" ] || fail "a lumbra.ini was written: $(cat "$config/lumbra.ini")"
}
