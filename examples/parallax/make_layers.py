#!/usr/bin/env python3
"""Writes the pictures of this show as 24-bit TGA files, byte by byte: the
sky behind, warm clouds for the near layer and blue mist for the far one.
Every picture is a smooth closed formula of the texel centre (u, v), so the
end-to-end test can compute what a frame shows. Run once; the results are
kept in the repository."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 64


def write_tga(name, colour):
    """colour(u, v) -> (r, g, b) in 0..255 at texel centres, v = 0 at the bottom
    row, which TGA files store first."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 24, 0)
    body = bytearray()
    for y in range(SIZE):
        for x in range(SIZE):
            r, g, b = (max(0, min(255, int(round(c)))) for c in colour((x + 0.5) / SIZE, (y + 0.5) / SIZE))
            body += bytes((b, g, r))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + body)


# Night sky: dark violet at the bottom to lighter at the top.
def sky(u, v):
    return (20 + 30 * v, 10 + 20 * v, 50 + 60 * v)


# Cloud banks: one bright band per texture width, thickest half way up.
# Red and green only, so the near layer is told apart by its channels.
def clouds(u, v):
    c = (0.5 + 0.5 * math.cos(2 * math.pi * u)) * (0.75 + 0.25 * math.cos(2 * math.pi * (v - 0.5)))
    return (255 * c, 180 * c, 0)


# Mist: two blue bands per texture width, blue only.
def mist(u, v):
    return (0, 0, 255 * (0.5 + 0.5 * math.cos(4 * math.pi * u)))


write_tga("sky.tga", sky)
write_tga("clouds.tga", clouds)
write_tga("mist.tga", mist)
