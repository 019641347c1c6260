#!/usr/bin/env python3
"""A start with a large startup folder, as a D-Bus client sees it, beside `find | sort` of the
same folder in the same run. Prints one line of figures, "-" for one that could not be read:

  find_ms answer_ms last_ms get_median_ms get_max_ms peak_kb

  folderstart.py FOLDER NAME [--last] [--settle S] -- COMMAND...

find_ms       `find FOLDER -name '*.mp3' | sort` (output discarded), from its spawn to its end
answer_ms     from the player's spawn to the first MPRIS `Get` it answers on the bus name NAME
last_ms       (--last) to the first `Get(CanPlay)` that answers true: the player turns play on
              only once the start-up's loads have handed every track to the list
get_*_ms      how long each `Get` took to be answered, from the first answer on (while it fills)
peak_kb       VmHWM of the player, S seconds (default 2) after the last figure was read

The caller is one process for the whole start; it asks again 2 ms after each answer, or 0.5 ms
after a refusal while NAME has no owner yet. Each `Get` runs the bar's own code for a moment,
so the asking costs the player a little of the time it measures.
"""
import os
import statistics
import subprocess
import sys
import time

import dbus

PROPERTIES = "org.freedesktop.DBus.Properties"
PLAYER = "org.mpris.MediaPlayer2.Player"
PATH = "/org/mpris/MediaPlayer2"
GIVE_UP_S = 30


def ms(seconds):
    return "%.1f" % (seconds * 1000)


def find_sort(folder):
    start = time.perf_counter()
    subprocess.run(["bash", "-c", "find \"$1\" -name '*.mp3' | sort >/dev/null", "bash", folder],
                   check=False)
    return time.perf_counter() - start


def peak_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return line.split()[1]
    except OSError:
        pass
    return "-"


def get(bus, name, prop):
    return bus.call_blocking(name, PATH, PROPERTIES, "Get", "ss", (PLAYER, prop), timeout=10)


def main(argv):
    split = argv.index("--")
    options, command = argv[1:split], argv[split + 1:]
    folder, name = options[0], options[1]
    want_last = "--last" in options
    settle = float(options[options.index("--settle") + 1]) if "--settle" in options else 2.0
    bus = dbus.SessionBus()

    found = find_sort(folder)
    answer = last = None
    waits = []
    start = time.perf_counter()
    player = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = start + GIVE_UP_S
        while answer is None and time.perf_counter() < deadline and player.poll() is None:
            try:
                playing = get(bus, name, "CanPlay")
                answer = time.perf_counter() - start
                if playing and want_last:
                    last = answer
            except dbus.DBusException:
                time.sleep(0.0005)
        while want_last and answer is not None and last is None and \
                time.perf_counter() < deadline and player.poll() is None:
            time.sleep(0.002)
            asked = time.perf_counter()
            playing = get(bus, name, "CanPlay")
            answered = time.perf_counter()
            waits.append(answered - asked)
            if playing:
                last = answered - start
        time.sleep(settle)
        peak = peak_kb(player.pid)
    finally:
        player.kill()
        player.wait()
    print(" ".join([
        ms(found),
        "-" if answer is None else ms(answer),
        "-" if last is None else ms(last),
        "-" if not waits else "%.2f" % (statistics.median(waits) * 1000),
        "-" if not waits else "%.2f" % (max(waits) * 1000),
        peak,
    ]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
