#!/usr/bin/env python3
"""Writes tune.wav: four seconds of a rising arpeggio, one note every half
second, 16-bit mono at 11025 Hz (the player and the recorder convert it to
44.1 kHz stereo). Run once; the result is kept in the repository."""
import math
import os
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 11025
NOTES = [220.0, 277.18, 329.63, 440.0, 329.63, 277.18, 220.0, 164.81]  # A minor up and down

samples = bytearray()
for note in NOTES:
    for i in range(RATE // 2):
        t = i / RATE
        envelope = math.exp(-4.0 * t)  # a plucked note, fading before the next
        value = 0.5 * envelope * (math.sin(2 * math.pi * note * t) + 0.3 * math.sin(4 * math.pi * note * t))
        samples += struct.pack("<h", int(max(-1.0, min(1.0, value)) * 32767))

with wave.open(os.path.join(HERE, "tune.wav"), "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(RATE)
    out.writeframes(bytes(samples))
