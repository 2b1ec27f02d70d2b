#!/usr/bin/env python3
"""Writes the sprites of this show as 32-bit TGA files, byte by byte. Run
once; the results are kept in the repository."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write_tga(name, size, pixel):
    """pixel(x, y) -> (r, g, b, a), y = 0 at the bottom row (stored first)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, size, size, 32, 8)
    body = bytearray()
    for y in range(size):
        for x in range(size):
            r, g, b, a = pixel(x, y)
            body += bytes((b, g, r, a))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + body)


def falloff(x, y, size):
    """1 at the centre of the square, 0 from its inscribed circle outwards."""
    c = (size - 1) / 2.0
    d = math.hypot(x - c, y - c) / (size / 2.0)
    return max(0.0, 1.0 - d)


def byte(v):
    return max(0, min(255, int(round(255 * v))))


# The spark: white, its opacity falling off from the middle, so that the
# square sprite reads as a soft round dot tinted by the particle colour.
def spark(x, y):
    return (255, 255, 255, byte(falloff(x, y, 32) ** 2.5))


# The ember under the flame's particles: the base sprite is drawn without
# blending, so its own colour, black at the corners, makes the dot round.
def ember(x, y):
    v = byte(falloff(x, y, 32))
    return (v, v, v, v)


write_tga("spark.tga", 32, spark)
write_tga("ember.tga", 32, ember)
