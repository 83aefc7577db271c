#!/usr/bin/env python3
"""Writes the clips of weapons and fighting to assets/audio/<name>.wav.

Gun shots, one per gun class (shot_pistol, shot_revolver, shot_smg, shot_shotgun, shot_rifle,
shot_lmg, shot_sniper), the reload, the empty click, bullet impacts, the enemies' shot, pain and
death, footsteps, the grenade's throw and bounce, and picking up a gun. Each is mono 16-bit PCM at
22050 Hz made of filtered noise bursts and tones; the noise comes from a fixed-seed generator, so
running the script again rewrites the same bytes.

    python3 tools/make_weapon_sounds.py [OUTPUT_DIR]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_explosion_sounds import noise  # noqa: E402  the one noise source
from make_sounds import RATE, at, click, mix, tone, write_clips  # noqa: E402


def burst(seconds, seed, cutoff, decay, volume, highpass=0.0, body=0.0, body_freq=120.0):
    """Noise through a one-pole low-pass at `cutoff` (and, when given, a high-pass), with a sharp
    attack and an exponential decay; `body` mixes in a falling tone for weight."""
    n = int(seconds * RATE)
    source = noise(seed)
    a_low = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    a_high = 1.0 - math.exp(-2.0 * math.pi * highpass / RATE) if highpass > 0 else 0.0
    low = high = 0.0
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        low += a_low * (next(source) - low)
        high += a_high * (low - high)
        s = low - high if highpass > 0 else low
        env = min(1.0, t / 0.0015) * math.exp(-t * decay)
        phase += 2.0 * math.pi * body_freq * (0.5 + 0.5 * math.exp(-t * 30.0)) / RATE
        tail = max(0.0, 1.0 - t / seconds)
        out.append((s * 3.0 + math.sin(phase) * body) * env * tail * volume)
    return out


def gunshot(seconds, seed, cutoff, decay, body, body_freq, echo=0.0):
    shot = burst(seconds, seed, cutoff, decay, 0.9, body=body, body_freq=body_freq)
    if echo <= 0:
        return shot
    # A faint slap back from the surroundings.
    return mix(shot, at(0.09, [s * echo for s in shot[: int(len(shot) * 0.6)]]))


def reload():
    # Magazine out, magazine in, the slide racked.
    return mix(burst(0.06, 21, 3000.0, 60.0, 0.5, highpass=600.0),
               at(0.35, burst(0.07, 22, 2500.0, 55.0, 0.6, highpass=500.0)),
               at(0.38, click(900, 0.05, 0.4)),
               at(0.7, burst(0.05, 23, 4000.0, 70.0, 0.6, highpass=900.0)),
               at(0.74, click(1300, 0.05, 0.45)))


def empty():
    return mix(click(2200, 0.05, 0.5), click(3300, 0.03, 0.2))


def impact():
    return mix(burst(0.12, 31, 5000.0, 45.0, 0.6, highpass=1200.0), click(1800, 0.05, 0.25))


def enemypain():
    # A short grunt: a low voiced tone bending down.
    return mix(tone(180, 0.22, 0.45, attack=0.01, release=0.1, harmonics=(1.0, 0.6, 0.35, 0.2),
                    slide=-60),
               burst(0.2, 41, 900.0, 12.0, 0.15))


def enemydeath():
    return mix(tone(200, 0.55, 0.45, attack=0.01, release=0.3, harmonics=(1.0, 0.6, 0.4, 0.2),
                    slide=-110),
               at(0.45, burst(0.3, 42, 400.0, 10.0, 0.5, body=0.5, body_freq=70.0)))


def footstep():
    return burst(0.09, 51, 700.0, 40.0, 0.5, body=0.3, body_freq=90.0)


def grenadebounce():
    return mix(click(700, 0.08, 0.5), click(1150, 0.06, 0.3), burst(0.05, 61, 2000.0, 70.0, 0.2))


def grenadethrow():
    # A pin pulled, then the whoosh of the throw.
    return mix(click(2600, 0.04, 0.35), at(0.12, burst(0.3, 62, 1500.0, 6.0, 0.25,
                                                       highpass=400.0)))


def pickup():
    return mix(burst(0.06, 71, 3000.0, 60.0, 0.4, highpass=600.0),
               at(0.08, tone(880, 0.12, 0.3, release=0.06)),
               at(0.16, tone(1320, 0.14, 0.3, release=0.08)))


CLIPS = {
    "shot_pistol": lambda: gunshot(0.35, 1, 3500.0, 18.0, 0.4, 160.0, echo=0.15),
    "shot_revolver": lambda: gunshot(0.5, 2, 2800.0, 12.0, 0.7, 120.0, echo=0.25),
    "shot_smg": lambda: gunshot(0.18, 3, 4200.0, 30.0, 0.3, 180.0),
    "shot_shotgun": lambda: gunshot(0.7, 4, 1800.0, 8.0, 0.9, 80.0, echo=0.3),
    "shot_rifle": lambda: gunshot(0.4, 5, 3000.0, 16.0, 0.6, 110.0, echo=0.2),
    "shot_lmg": lambda: gunshot(0.3, 6, 2400.0, 20.0, 0.8, 95.0, echo=0.15),
    "shot_sniper": lambda: gunshot(0.9, 7, 2200.0, 7.0, 0.9, 70.0, echo=0.35),
    # The enemies' rifles, heard from where they stand.
    "enemyshot": lambda: gunshot(0.4, 8, 2600.0, 15.0, 0.6, 105.0, echo=0.2),
    "reload": reload,
    "empty": empty,
    "impact": impact,
    "enemypain": enemypain,
    "enemydeath": enemydeath,
    "footstep": footstep,
    "grenadebounce": grenadebounce,
    "grenadethrow": grenadethrow,
    "pickup": pickup,
}


def main():
    write_clips(CLIPS)


if __name__ == "__main__":
    main()
