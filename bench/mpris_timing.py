#!/usr/bin/env python3
"""Times MPRIS calls on a player's bus name, each from the moment it goes out until its answer
is in, and prints the median in milliseconds.

  mpris_timing.py NAME get COUNT         Get(Player, Metadata), COUNT times
  mpris_timing.py NAME seek COUNT MAX_S  SetPosition to COUNT points spread over 0..MAX_S seconds;
                                         prints the median and how many landed (Position within
                                         a second after the target right after the call)
  mpris_timing.py NAME length            the length in Metadata (ms), or - without one
"""
import statistics
import sys
import time

import dbus

PLAYER = "org.mpris.MediaPlayer2.Player"


def main(argv):
    name, what = argv[1], argv[2]
    bus = dbus.SessionBus()
    player = bus.get_object(name, "/org/mpris/MediaPlayer2", introspect=False)
    properties = dbus.Interface(player, "org.freedesktop.DBus.Properties")
    if what == "length":
        metadata = properties.Get(PLAYER, "Metadata")
        length = metadata.get("mpris:length")
        print("-" if length is None else "%d" % (int(length) // 1000))
        return 0
    times = []
    landed = None
    if what == "get":
        for _ in range(int(argv[3])):
            start = time.perf_counter()
            properties.Get(PLAYER, "Metadata")
            times.append(time.perf_counter() - start)
    elif what == "seek":
        count, most = int(argv[3]), float(argv[4])
        track = dbus.ObjectPath(str(properties.Get(PLAYER, "Metadata")["mpris:trackid"]))
        control = dbus.Interface(player, PLAYER)
        landed = 0
        for i in range(count):
            # Spread over the file, never twice at the same point: 37 steps around it.
            at = most * ((i * 37) % count + 0.5) / count
            start = time.perf_counter()
            control.SetPosition(track, dbus.Int64(int(at * 1e6)))
            times.append(time.perf_counter() - start)
            heard = int(properties.Get(PLAYER, "Position")) / 1e6
            if at <= heard + 0.001 < at + 1:
                landed += 1
            time.sleep(0.05)
    median = "%.2f" % (statistics.median(times) * 1000)
    print(median if landed is None else "%s %d/%d" % (median, landed, len(times)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
