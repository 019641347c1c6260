# Shared by the benchmarks that launch the player on the end-to-end rig; sourced, after
# root=THE PROJECT'S TOP FOLDER is set.
# shellcheck shell=bash disable=SC2034,SC2154 # lumbra, pid, rec_pid and work are read by the
# sourcing script; root, rig_dir and rig_server (rig.sh), recording and loads are set by it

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

# Starts the rig (tests/e2e/rig.sh, sourced before) on its audio server, rig_server, PulseAudio
# unless the sourcing script says otherwise, and enters work, its bench folder, made with the
# subfolders given; at the exit the player last launched (pid) and the recorder are killed and
# the rig stopped. A script with more to end sets a trap of its own that calls bench_cleanup.
bench_start_rig() {
    rig_check_server "$rig_server"
    pid=
    rec_pid=
    trap bench_cleanup EXIT
    rig_start
    work=$rig_dir/bench
    local folder
    for folder in "$@"; do mkdir -p "$work/$folder"; done
    cd "$work" || exit 1
}

bench_cleanup() {
    [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null
    [ -z "$rec_pid" ] || kill "$rec_pid" 2>/dev/null
    rig_stop
}

# Ends the player last launched (pid).
finish() { kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=; }

# The recorder of the null sink's monitor, into the file recording: record_start starts it anew
# and returns once it records, record_stop ends it, record_ms is where it is now, in
# milliseconds of sound.
record_start() {
    : >"$recording"
    parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 \
        --latency-msec=10 >"$recording" &
    rec_pid=$!
    # A fresh monitor gives nothing for a while; wait until the recording grows.
    for _ in $(seq 100); do [ -s "$recording" ] && break; sleep 0.05; done
    sleep 0.5
}
record_stop() { kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=; }
record_ms() { echo $(($(stat -c %s "$recording") * 1000 / 176400)); }

# The median of the figures given; "-" (a figure that could not be read) is left out, and the
# median of none is "-".
median() { printf '%s\n' "$@" | grep -v '^-$' | sort -g | awk '{a[NR] = $1} END {if (NR == 0) print "-"; else print a[int((NR + 1) / 2)]}'; }

# "load average at the launches: MEDIAN (min MIN, max MAX) on N cores" of the array loads.
bench_loads() {
    echo "load average at the launches: $(median "${loads[@]}") (min $(printf '%s\n' "${loads[@]}" | sort -g | head -1), max $(printf '%s\n' "${loads[@]}" | sort -g | tail -1)) on $(nproc) cores"
}
