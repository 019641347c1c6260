#!/usr/bin/env python3
"""Reads a raw recording of the audio server (s16le, 44.1 kHz, stereo, as parec writes it) and
prints one figure. Positions given and printed are in milliseconds from the recording's start.

  recording.py first-sound REC FROM_MS      time from FROM_MS to the first sound after it
  recording.py silence REC FROM_MS          time from FROM_MS to the start of the silence after it
  recording.py longest-gap REC              longest silent run between the first and last sound
  recording.py write-sweep WAV F0 RATE SECONDS
      writes a linear sweep from F0 Hz rising RATE Hz per second over SECONDS
  recording.py exact REC REF
      for a recording of a sink's own output (a pipe sink, every frame as rendered) against the
      reference decode REF of the file played once with one pause: the frames of the file
      missing before the first frame heard, skipped (negative: repeated) at the resume, and
      missing after the last frame heard; silent frames (all zero) are left out on both sides
"""
import array
import sys

RATE = 44100
# Below -60 dBFS counts as silence; a silent run must last this long to count as a gap.
THRESHOLD = 33
MIN_GAP_FRAMES = 44  # 1 ms


def read(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    # The left channel; every peer and the player play the same sound on both.
    return samples[0::2]


def ms(frames):
    return frames * 1000.0 / RATE


def frame_at(ms_value):
    return int(round(float(ms_value) * RATE / 1000.0))


def loud(x):
    return x > THRESHOLD or x < -THRESHOLD


def first_sound(left, start):
    for i in range(max(start, 0), len(left)):
        if loud(left[i]):
            return i
    return None


def silence_start(left, start):
    """First frame from start on that begins a silent run of at least 20 ms."""
    run = 0
    need = frame_at(20)
    for i in range(max(start, 0), len(left)):
        if loud(left[i]):
            run = 0
        else:
            run += 1
            if run >= need:
                return i - run + 1
    return None


def sound_runs(left):
    """The loud stretches, as (first, last) frames, joined across silences shorter than 1 ms."""
    runs = []
    first = last = None
    for i, x in enumerate(left):
        if loud(x):
            if first is None:
                first = i
            elif i - last > MIN_GAP_FRAMES:
                runs.append((first, last))
                first = i
            last = i
    if first is not None:
        runs.append((first, last))
    return runs


def frames_of(path):
    """The stereo frames of a raw s16le file as 32-bit words, and the indices of those not zero."""
    frames = array.array("i")
    with open(path, "rb") as f:
        data = f.read()
    frames.frombytes(data[: len(data) // 4 * 4])
    kept = [i for i, x in enumerate(frames) if x]
    return frames, kept


def find_frames(haystack, needle, start=0):
    """Index of the frame run needle in haystack (bytes of 4-byte frames), from frame start."""
    at = start * 4
    while True:
        at = haystack.find(needle, at)
        if at < 0 or at % 4 == 0:
            return -1 if at < 0 else at // 4
        at += 1


def exact(rec_path, ref_path):
    """Lost at the start, skipped at the resume and lost at the end, in frames (None: no match)."""
    rec, rec_kept = frames_of(rec_path)
    ref, ref_kept = frames_of(ref_path)
    heard = array.array("i", (rec[i] for i in rec_kept))
    wanted = array.array("i", (ref[i] for i in ref_kept))
    wanted_bytes = wanted.tobytes()
    probe = 64  # frames that must match to place a stretch in the file
    if len(heard) < probe:
        return None
    start = find_frames(wanted_bytes, heard[:probe].tobytes())
    if start < 0:
        return None
    i, j = 0, start

    def walk(i, j):
        while i < len(heard) and j < len(wanted) and heard[i] == wanted[j]:
            i += 1
            j += 1
        return i, j

    i, j = walk(i, j)
    skipped = 0
    if i + probe <= len(heard):
        # The first frame that differs: place what follows it in the file. Frames that match
        # nowhere (a fade, say) are stepped over and counted as skipped.
        step = 0
        found = -1
        while i + step + probe <= len(heard) and step < RATE:
            found = find_frames(wanted_bytes, heard[i + step : i + step + probe].tobytes())
            if found >= 0:
                break
            step += probe
        if found < 0:
            return None
        skipped = ref_kept[found] - step - ref_kept[j - 1] - 1 if j else 0
        i, j = walk(i + step, found)
    lost_end = len(ref) - 1 - ref_kept[j - 1]
    return ref_kept[start], skipped, lost_end


def write_sweep(path, f0, rate, seconds):
    """A 16-bit stereo WAV file of a linear sweep at half of full scale."""
    import math
    import wave
    frames = array.array("h")
    for i in range(int(seconds * RATE)):
        t = i / RATE
        x = int(16384 * math.sin(2 * math.pi * (f0 * t + rate * t * t / 2)))
        frames.extend((x, x))
    if sys.byteorder != "little":
        frames.byteswap()
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames.tobytes())


def main(argv):
    what, path = argv[1], argv[2]
    left = read(path) if what not in ("write-sweep", "exact") else None
    if what == "first-sound":
        start = frame_at(argv[3])
        found = first_sound(left, start)
        print("-" if found is None else "%.1f" % ms(found - start))
    elif what == "silence":
        start = frame_at(argv[3])
        found = silence_start(left, start)
        print("-" if found is None else "%.1f" % ms(found - start))
    elif what == "longest-gap":
        runs = sound_runs(left)
        gaps = [runs[k + 1][0] - runs[k][1] - 1 for k in range(len(runs) - 1)]
        print("%.1f" % ms(max(gaps)) if gaps else ("0" if runs else "-"))
    elif what == "exact":
        figures = exact(path, argv[3])
        print("-" if figures is None else " ".join(str(f) for f in figures))
    elif what == "write-sweep":
        write_sweep(argv[2], float(argv[3]), float(argv[4]), float(argv[5]))
    else:
        sys.exit("unknown figure " + what)


if __name__ == "__main__":
    main(sys.argv)
