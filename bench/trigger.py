#!/usr/bin/env python3
"""A resident caller for pause and play, so that no process start lies between a command and the
moment it is timed. Reads commands from the FIFO IN, one a line, and answers each on the FIFO OUT
with the position of the recording REC (s16le, 44.1 kHz, stereo, growing in real time) in
milliseconds at the moment the command went out. A command goes out just after the recorder has
written: the recorder writes a fragment at a time (on PipeWire 441 frames every 11.6 ms, two
quanta), so a position read at any other moment lags what the sink plays by up to a fragment
more, and that lag would count as part of the time measured.

  trigger.py IN OUT REC
  commands:
    mpris NAME METHOD   calls METHOD of org.mpris.MediaPlayer2.Player on the bus name NAME
    write FIFO TEXT     writes TEXT and a newline into FIFO (a player's remote control)
    quit NAME           asks the player at NAME to quit (MPRIS Quit), answers "-"
    owned NAME          answers "yes" once NAME is on the session bus, "no" after ten seconds
"""
import os
import sys
import time

import dbus

BYTES_PER_MS = 44100 * 4 / 1000.0


def position(recording):
    """The recording's length once it has grown (waiting at most 50 ms), in milliseconds."""
    try:
        before = os.stat(recording).st_size
        size = before
        deadline = time.monotonic() + 0.05
        while size == before and time.monotonic() < deadline:
            time.sleep(0.0002)
            size = os.stat(recording).st_size
        return "%d" % (size / BYTES_PER_MS)
    except OSError:
        return "-"


def main(argv):
    commands_path, answers_path, recording = argv[1:4]
    bus = dbus.SessionBus()
    with open(commands_path) as commands, open(answers_path, "w") as answers:
        for line in commands:
            words = line.split(None, 2)
            if not words:
                continue
            try:
                if words[0] == "mpris":
                    player = bus.get_object(words[1], "/org/mpris/MediaPlayer2", introspect=False)
                    method = player.get_dbus_method(words[2].strip(), "org.mpris.MediaPlayer2.Player")
                    answer = position(recording)
                    method(timeout=10)
                elif words[0] == "quit":
                    player = bus.get_object(words[1].strip(), "/org/mpris/MediaPlayer2", introspect=False)
                    player.get_dbus_method("Quit", "org.mpris.MediaPlayer2")(timeout=10)
                    answer = "-"
                elif words[0] == "write":
                    descriptor = os.open(words[1], os.O_WRONLY | os.O_NONBLOCK)
                    answer = position(recording)
                    os.write(descriptor, (words[2].strip() + "\n").encode())
                    os.close(descriptor)
                elif words[0] == "owned":
                    answer = "no"
                    deadline = time.monotonic() + 10
                    while time.monotonic() < deadline:
                        if bus.name_has_owner(words[1].strip()):
                            answer = "yes"
                            break
                        time.sleep(0.05)
                else:
                    answer = "-"
            except (dbus.DBusException, OSError) as error:
                sys.stderr.write("trigger: %s: %s\n" % (line.strip(), error))
                answer = "-"
            answers.write(answer + "\n")
            answers.flush()


if __name__ == "__main__":
    main(sys.argv)
