#!/usr/bin/env python3
"""Writes the pictures of this show: two TGA files byte by byte and a JPEG
(through ffmpeg, from a PPM). Run once; the results are kept in the repository."""
import math
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def write_tga(name, width, height, depth, pixel):
    """pixel(x, y) -> (r, g, b, a) with y = 0 at the bottom row, which TGA
    files store first."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, depth, 8 if depth == 32 else 0)
    body = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            body += bytes((b, g, r)) + (bytes((a,)) if depth == 32 else b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + body)


# Four bars along the bottom half (red, green, blue, yellow) and four along
# the top half (cyan, magenta, white, grey): which way up and which way round
# the picture is shown is plain to see. 64 x 48: the height is no power of two.
BOTTOM = [(220, 30, 30), (30, 200, 40), (40, 60, 220), (230, 210, 40)]
TOP = [(40, 200, 210), (200, 40, 190), (240, 240, 240), (110, 110, 110)]


def stripes(x, y):
    bars = BOTTOM if y < 24 else TOP
    return bars[x // 16] + (255,)


# A soft round glow: warm white whose opacity falls from the centre outwards.
def glow(x, y):
    d = math.hypot(x - 15.5, y - 15.5) / 16.0
    return (255, 230, 170, max(0, min(255, int(round(255 * (1.0 - d))))))


# A sunset for the JPEG: orange at the top, deep blue at the bottom, 80 x 60.
def sunset_ppm(path):
    width, height = 80, 60
    rows = bytearray()
    for y in range(height):  # top row first, as PPM and JPEG store it
        t = y / (height - 1)
        colour = (int(250 - 210 * t), int(150 - 110 * t), int(40 + 120 * t))
        rows += bytes(colour) * width
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + rows)


write_tga("stripes.tga", 64, 48, 24, stripes)
write_tga("glow.tga", 32, 32, 32, glow)
with tempfile.TemporaryDirectory() as tmp:
    ppm = os.path.join(tmp, "sunset.ppm")
    sunset_ppm(ppm)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", ppm, "-q:v", "2",
                    os.path.join(HERE, "sunset.jpg")], check=True)
