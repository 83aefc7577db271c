#!/usr/bin/env python3
"""Writes the player's movement and pain clips to assets/audio/<name>.wav.

Footstep loops (walk, run, crouch) and the climbing loop are short bursts of filtered noise, one
per step, spaced at the pace of each gait so that a loop repeats without a seam; the jump, the
landing and the three pain sounds are one-shots. Mono 16-bit PCM at 22050 Hz, deterministic.

    python3 tools/make_movement_sounds.py [OUTPUT_DIR]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sounds import RATE, silence, tone, write_clips  # noqa: E402  the one WAV writer
from make_explosion_sounds import noise  # noqa: E402


def thud(seconds, seed, cutoff, decay, volume, body_freq=0.0):
    """A burst of low-passed noise with a sharp attack, optionally over a short low tone."""
    n = int(seconds * RATE)
    source = noise(seed)
    alpha = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    low = 0.0
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        low += alpha * (next(source) - low)
        env = min(1.0, t / 0.003) * math.exp(-t * decay) * max(0.0, 1.0 - t / seconds)
        s = low * 3.0
        if body_freq:
            phase += 2.0 * math.pi * body_freq / RATE
            s += 0.5 * math.sin(phase)
        out.append(s * env * volume)
    return out


def loop(step_seconds, steps, make_step):
    """`steps` steps, each starting at an even spacing, into a loop of exactly that length."""
    out = []
    for k in range(steps):
        step = make_step(k)[: int(step_seconds * RATE)]
        out += step + silence(step_seconds - len(step) / RATE)
    return out


def walkloop():
    return loop(0.5, 4, lambda k: thud(0.14, 21 + k, 700 + 60 * (k % 2), 28, 0.55, 70))


def runloop():
    return loop(0.32, 4, lambda k: thud(0.12, 41 + k, 900 + 80 * (k % 2), 32, 0.7, 80))


def crouchloop():
    return loop(0.8, 4, lambda k: thud(0.16, 61 + k, 450, 30, 0.3))


def climbloop():
    # Hands and boots on metal rungs: a clank with a ring after it.
    def rung(k):
        ring = tone(620 + 40 * (k % 2), 0.22, 0.18, attack=0.002, release=0.2, harmonics=(1, 0.4))
        hit = thud(0.08, 81 + k, 2500, 45, 0.5)
        return [a + b for a, b in zip(ring, hit + [0.0] * (len(ring) - len(hit)))]
    return loop(0.45, 4, rung)


def jump():
    return thud(0.18, 101, 1200, 20, 0.6, 110)


def land():
    return thud(0.3, 111, 500, 14, 0.9, 60)


def hurt(seed, freq):
    """A short grunt: a falling voiced tone with breath noise."""
    voice = tone(freq, 0.32, 0.45, attack=0.01, release=0.2, harmonics=(1, 0.6, 0.35, 0.2),
                 slide=-freq * 0.35)
    breath = thud(0.32, seed, 1600, 9, 0.25)
    return [a + b for a, b in zip(voice, breath)]


CLIPS = {
    "walkloop": walkloop,
    "runloop": runloop,
    "crouchloop": crouchloop,
    "climbloop": climbloop,
    "jump": jump,
    "land": land,
    "hurt1": lambda: hurt(201, 190),
    "hurt2": lambda: hurt(202, 160),
    "hurt3": lambda: hurt(203, 220),
}


def main():
    write_clips(CLIPS)


if __name__ == "__main__":
    main()
