#!/usr/bin/env python3
"""Writes the game's sound clips to assets/audio/<name>.wav.

Every clip is mono 16-bit PCM at 22050 Hz, built from sine tones with short envelopes so that it
has a real length and no clicks at its edges. The output is deterministic: running the script again
rewrites the same bytes.

    python3 tools/make_sounds.py [OUTPUT_DIR]
"""

import math
import os
import struct
import sys
import wave

RATE = 22050
PEAK = 32767


def tone(freq, seconds, volume=0.5, attack=0.005, release=0.05, harmonics=(1.0,), slide=0.0):
    """A tone with a linear attack and an exponential-looking release; `slide` bends the pitch
    by that many Hz over the tone's length."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq + slide * (i / max(n - 1, 1))
        phase += 2 * math.pi * f / RATE
        env = 1.0
        if t < attack:
            env = t / attack
        remaining = seconds - t
        if remaining < release:
            env *= max(remaining / release, 0.0) ** 2
        s = sum(h * math.sin(phase * (k + 1)) for k, h in enumerate(harmonics))
        s /= sum(harmonics)
        out.append(s * env * volume)
    return out


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*tracks):
    length = max(len(t) for t in tracks)
    out = [0.0] * length
    for t in tracks:
        for i, s in enumerate(t):
            out[i] += s
    return out


def at(offset_seconds, track):
    return silence(offset_seconds) + track


def click(freq, seconds, volume):
    # A short percussive blip: fast attack, decay over the whole length.
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t * 60.0) * min(1.0, t / 0.001)
        out.append(math.sin(2 * math.pi * freq * t) * env * volume)
    return out


def buttonclick():
    return mix(click(1400, 0.06, 0.55), click(2800, 0.04, 0.15))


def back():
    return tone(880, 0.07, 0.4, release=0.03) + tone(587, 0.09, 0.4, release=0.05)


def clickbutton():
    return mix(click(1000, 0.08, 0.5), click(1500, 0.05, 0.2))


def extrabutton():
    return tone(660, 0.18, 0.45, release=0.06, harmonics=(1.0, 0.3), slide=440)


def wavestarted():
    # A short bugle call: rising fourth, then a held fifth.
    notes = [(392.0, 0.16), (523.3, 0.16), (659.3, 0.16), (784.0, 0.5)]
    out = []
    for f, d in notes:
        out += tone(f, d, 0.45, attack=0.01, release=0.06, harmonics=(1.0, 0.5, 0.25))
    return out


def waveended():
    notes = [(784.0, 0.16), (659.3, 0.16), (523.3, 0.16), (392.0, 0.55)]
    out = []
    for f, d in notes:
        out += tone(f, d, 0.4, attack=0.01, release=0.08, harmonics=(1.0, 0.4))
    return out


def healthup():
    out = []
    for k, f in enumerate([523.3, 659.3, 784.0, 1046.5]):
        out = mix(out, at(0.09 * k, tone(f, 0.3, 0.3, release=0.15)))
    return out


def objective():
    # A step of an objective done (an intel item, a hostage, a target): two quick rising notes.
    return tone(880.0, 0.09, 0.35, release=0.04, harmonics=(1.0, 0.3)) + \
        tone(1318.5, 0.16, 0.35, release=0.1, harmonics=(1.0, 0.3))


def objectivecomplete():
    # An objective met: a bright major arpeggio ringing out.
    out = []
    for k, f in enumerate([659.3, 830.6, 987.8, 1318.5]):
        out = mix(out, at(0.07 * k, tone(f, 0.45, 0.22, release=0.3, harmonics=(1.0, 0.4))))
    return out


def mainmenu():
    """Eight bars' worth of a slow, tense loop: a bass line under a two-note pad and a sparse
    melody. Every note ends before the loop point, so the clip repeats without a seam."""
    beat = 0.5  # 120 beats per minute
    bars = [
        (110.0, (220.0, 261.6), 440.0),  # A minor
        (87.3, (174.6, 220.0), 523.3),  # F
        (98.0, (196.0, 246.9), 493.9),  # G
        (82.4, (164.8, 207.7), 415.3),  # E
    ]
    tracks = []
    for b, (bass, pad, lead) in enumerate(bars):
        start = b * 4 * beat
        for k in range(4):
            tracks.append(at(start + k * beat,
                             tone(bass, beat * 0.9, 0.32, attack=0.01, release=0.1,
                                  harmonics=(1.0, 0.5))))
        for f in pad:
            tracks.append(at(start, tone(f, 4 * beat * 0.97, 0.1, attack=0.2, release=0.4)))
        tracks.append(at(start + beat, tone(lead, beat * 1.5, 0.16, attack=0.02, release=0.3,
                                            harmonics=(1.0, 0.2))))
        tracks.append(at(start + 3 * beat, tone(lead * 0.75, beat * 0.8, 0.12, release=0.2)))
    out = mix(*tracks)
    total = int(len(bars) * 4 * beat * RATE)
    return (out + silence(total / RATE))[:total]


CLIPS = {
    "buttonclick": buttonclick,
    "back": back,
    "clickbutton": clickbutton,
    "extrabutton": extrabutton,
    "wavestarted": wavestarted,
    "waveended": waveended,
    "healthup": healthup,
    "objective": objective,
    "objectivecomplete": objectivecomplete,
    "mainmenu": mainmenu,
}


def write(path, samples):
    peak = max((abs(s) for s in samples), default=0.0)
    scale = 0.9 / peak if peak > 0.9 else 1.0  # never clip
    frames = b"".join(struct.pack("<h", int(round(s * scale * PEAK))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def write_clips(clips):
    """Writes every clip of `clips` (name -> maker) to the folder named on the command line."""
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "audio")
    out_dir = os.path.relpath(os.path.normpath(out_dir))
    os.makedirs(out_dir, exist_ok=True)
    for name, make in clips.items():
        samples = make()
        path = os.path.join(out_dir, name + ".wav")
        write(path, samples)
        print(f"{path}: {len(samples) / RATE:.3f} s")


def main():
    write_clips(CLIPS)


if __name__ == "__main__":
    main()
