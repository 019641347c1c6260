# shellcheck shell=bash
# What the sound server's mixer shows of the player while it plays.

sound_case t_the_mixer_names_the_player_and_its_icon
t_the_mixer_names_the_player_and_its_icon() {
    local music config clients
    music=$(new_music tone_long)
    config=$(new_config "[Lumbra Section]" "Init Path 1=$music" "DragAndDropPlay mode=1")
    start_player "$config" || return 1
    wait_title "LUM-BRA♪-tone_long-PLAY" || return 1
    clients=$(pactl list clients)
    grep -q 'application.name = "Lumbra"' <<<"$clients" || fail "no client named Lumbra: $clients" || return 1
    grep -q 'application.icon_name = "io.github.lumbra.Lumbra"' <<<"$clients" ||
        fail "the client has not the program's icon: $clients"
}
