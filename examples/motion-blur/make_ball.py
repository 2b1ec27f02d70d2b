#!/usr/bin/env python3
"""Writes ball.tga, the picture of this show: a 64 x 64 orange disc of
radius 28 texels on black, as an uncompressed 24-bit TGA (the black adds
nothing where the show adds the picture over the frame). Run once; the
result is kept in the repository."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE, RADIUS = 64, 28
ORANGE = (255, 200, 80)

header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 24, 0)
body = bytearray()
for y in range(SIZE):
    for x in range(SIZE):
        inside = math.hypot(x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2) < RADIUS
        r, g, b = ORANGE if inside else (0, 0, 0)
        body += bytes((b, g, r))
with open(os.path.join(HERE, "ball.tga"), "wb") as f:
    f.write(header + body)
