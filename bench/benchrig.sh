# Shared by the benchmarks that launch the player on the end-to-end rig; sourced, after
# root=THE PROJECT'S TOP FOLDER is set.
# shellcheck shell=bash disable=SC2034,SC2154 # lumbra, pid and work are read by the sourcing
# script; root, rig_dir (rig.sh) and loads are set by it

# Sets lumbra to the player given as $1, or else to a release build in build/bench, made now.
bench_lumbra() {
    if [ $# -ge 1 ]; then
        lumbra=$(realpath "$1")
    else
        cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DLUMBRA_TESTS=OFF >/dev/null || exit 1
        cmake --build "$root/build/bench" --target lumbra -j 6 >/dev/null || exit 1
        lumbra=$root/build/bench/app/lumbra
    fi
}

# Starts the rig with PulseAudio (tests/e2e/rig.sh, sourced before) and enters work, its bench folder, made
# with the subfolders given; at the exit the player last launched (pid) is killed and the rig
# stopped.
bench_start_rig() {
    rig_check_server pulseaudio
    pid=
    trap bench_cleanup EXIT
    rig_start
    work=$rig_dir/bench
    local folder
    for folder in "$@"; do mkdir -p "$work/$folder"; done
    cd "$work" || exit 1
}

bench_cleanup() {
    [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null
    rig_stop
}

# The median of the figures given; "-" (a figure that could not be read) is left out, and the
# median of none is "-".
median() { printf '%s\n' "$@" | grep -v '^-$' | sort -g | awk '{a[NR] = $1} END {if (NR == 0) print "-"; else print a[int((NR + 1) / 2)]}'; }

# "load average at the launches: MEDIAN (min MIN, max MAX) on N cores" of the array loads.
bench_loads() {
    echo "load average at the launches: $(median "${loads[@]}") (min $(printf '%s\n' "${loads[@]}" | sort -g | head -1), max $(printf '%s\n' "${loads[@]}" | sort -g | tail -1)) on $(nproc) cores"
}
