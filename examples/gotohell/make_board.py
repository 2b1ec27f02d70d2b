#!/usr/bin/env python3
"""Writes board.tga, the picture of this show: a 128 x 128 checkerboard of
cream and rust squares, 16 texels each, as an uncompressed 24-bit TGA. Run
once; the result is kept in the repository."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE, SQUARE = 128, 16
CREAM, RUST = (235, 220, 190), (150, 60, 30)


def colour(x, y):
    """y = 0 is the bottom row, which TGA files store first; the square at
    the bottom left is cream."""
    return CREAM if (x // SQUARE + y // SQUARE) % 2 == 0 else RUST


header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 24, 0)
body = bytearray()
for y in range(SIZE):
    for x in range(SIZE):
        r, g, b = colour(x, y)
        body += bytes((b, g, r))
with open(os.path.join(HERE, "board.tga"), "wb") as f:
    f.write(header + body)
