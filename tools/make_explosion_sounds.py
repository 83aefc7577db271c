#!/usr/bin/env python3
"""Writes the explosion clips to assets/audio/<name>.wav.

Each clip is mono 16-bit PCM at 22050 Hz: low-passed noise with a sharp attack and a long decay,
under a falling thump. The noise comes from a fixed-seed generator, so running the script again
rewrites the same bytes.

    python3 tools/make_explosion_sounds.py [OUTPUT_DIR]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sounds import RATE, write_clips  # noqa: E402  the one WAV writer


def noise(seed):
    """A small linear congruential generator: the same seed gives the same noise everywhere."""
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state / 0x3FFFFFFF - 1.0


def blast(seconds, seed, cutoff, decay, thump_freq, volume):
    n = int(seconds * RATE)
    source = noise(seed)
    # One-pole low-pass: the lower the cutoff, the deeper the rumble.
    alpha = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    low = 0.0
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        low += alpha * (next(source) - low)
        env = min(1.0, t / 0.004) * math.exp(-t * decay)
        # The thump falls from its pitch to a third of it over the first part of the clip.
        f = thump_freq * (1.0 / 3.0 + (2.0 / 3.0) * math.exp(-t * 8.0))
        phase += 2.0 * math.pi * f / RATE
        thump = math.sin(phase) * math.exp(-t * decay * 1.6)
        tail = max(0.0, 1.0 - t / seconds)  # reaches silence exactly at the end
        out.append((low * 2.5 + thump * 0.6) * env * tail * volume)
    return out


CLIPS = {
    # Drums and grenades.
    "explosion": lambda: blast(1.2, 7, 1800.0, 4.0, 90.0, 0.8),
    # Mission targets: longer and deeper.
    "bigexplosion": lambda: blast(2.0, 11, 900.0, 2.6, 60.0, 0.9),
}


def main():
    write_clips(CLIPS)


if __name__ == "__main__":
    main()
