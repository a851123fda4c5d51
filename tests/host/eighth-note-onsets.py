#!/usr/bin/env python3
"""eighth-note-onsets.py WAV BPM EIGHTHS

Checks a recording of the demo pattern: every channel carries sound, and EIGHTHS eighth notes in a
row at BPM each start a hit (the demo pattern's closed hat plays every other step). A late audio
block (an xrun) shifts what follows it in the recording, so the run may start at any hit. A hit
is a rise of the signal's slope (its first difference, which the hats and snares dominate over the
long low tails of kick and bass) to twice what it was just before.
Exits 1 and says what is missing when the recording falls short."""

import array
import math
import sys
import wave

SILENCE = 0.01  # peak level under which a channel counts as silent (-40 dBFS)
RISE = 2.0  # how much the slope grows in the 5 ms from a hit, against the 20 ms before it
FLOOR = 0.005  # the least slope level a hit rises to
TOLERANCE_MS = 10  # how far a hit may lie from its eighth note


def read(path):
    with wave.open(path) as w:
        if w.getsampwidth() != 2:
            sys.exit(f"{path}: expected 16-bit samples")
        channels = w.getnchannels()
        samples = array.array("h", w.readframes(w.getnframes()))
        return w.getframerate(), [samples[c::channels] for c in range(channels)]


def slope_envelope(channels, rate):
    """The RMS of the mono mix's first difference in 1 ms frames."""
    mono = [sum(frame) / (32768.0 * len(channels)) for frame in zip(*channels)]
    hop = rate // 1000
    slope = [b - a for a, b in zip(mono, mono[1:])]
    return [math.sqrt(sum(x * x for x in slope[i:i + hop]) / hop) for i in range(0, len(slope) - hop + 1, hop)]


def onsets(envelope):
    found = []
    for t in range(20, len(envelope) - 5):
        before = sum(envelope[t - 20:t - 2]) / 18
        after = sum(envelope[t:t + 5]) / 5
        if after >= FLOOR and after > RISE * before and (not found or t - found[-1] > 40):
            found.append(t)
    return found


def main():
    path, bpm, eighths = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
    rate, channels = read(path)
    for index, channel in enumerate(channels):
        peak = max(abs(s) for s in channel) / 32768.0
        print(f"channel {index + 1}: peak {peak:.3f}")
        if peak < SILENCE:
            sys.exit(f"channel {index + 1} is silent")

    envelope = slope_envelope(channels, rate)
    hits = onsets(envelope)
    print("hits (ms):", " ".join(str(t) for t in hits))
    if not hits:
        sys.exit("no hit found")
    eighth_ms = 30000.0 / bpm

    def run_from(start):
        """How many eighth notes in a row, from the hit at `start`, each start a hit."""
        count = 0
        while any(abs(t - (start + count * eighth_ms)) <= TOLERANCE_MS for t in hits):
            count += 1
        return count

    longest, start = max((run_from(t), t) for t in hits)
    if longest < eighths:
        sys.exit(f"at most {longest} eighth notes in a row start a hit (from {start} ms), not {eighths}")
    print(f"a hit on each of {longest} eighth notes in a row at {bpm:g} BPM from {start} ms")

if __name__ == "__main__":
    main()
