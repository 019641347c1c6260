# shellcheck shell=bash
# What the sound server's mixer shows of the player while it plays.

sound_case t_the_mixer_names_the_player_and_its_icon
t_the_mixer_names_the_player_and_its_icon() {
    local clients
    start_on_tracks tone_long "LUM-BRA♪-tone_long-PLAY" "DragAndDropPlay mode=1" || return 1
    clients=$(pactl list clients)
    grep -q 'application.name = "Lumbra"' <<<"$clients" || fail "no client named Lumbra: $clients" || return 1
    grep -q 'application.icon_name = "io.github.lumbra.Lumbra"' <<<"$clients" ||
        fail "the client has not the program's icon: $clients"
}

sound_case t_the_players_stream_lets_pipewire_run_blocks_of_512_frames_or_more
# PipeWire runs its graph in blocks as short as the shortest latency a stream asks for; on a
# busy machine blocks of 128 and of 256 frames were missed, and the sink played silence.
t_the_players_stream_lets_pipewire_run_blocks_of_512_frames_or_more() {
    [ "$rig_server" = pipewire ] || { skip "only PipeWire runs its graph in blocks"; return; }
    local latency
    start_on_tracks tone_long "LUM-BRA♪-tone_long-PLAY" "DragAndDropPlay mode=1" || return 1
    # "FRAMES/RATE", of the sink input whose application is the player.
    latency=$(pactl list sink-inputs | awk -F'"' '
        /^Sink Input #/ { value = "" }
        /node.latency = / { value = $2 }
        /application.name = "Lumbra"/ { ours = 1 }
        ours && value != "" { print value; exit }')
    [[ "$latency" =~ ^[0-9]+/[0-9]+$ ]] || fail "the player's stream shows no node.latency" || return 1
    echo "    node.latency $latency"
    [ $((${latency%/*} * 44100 / ${latency#*/})) -ge 512 ] ||
        fail "the player's stream asks for blocks of $latency"
}
