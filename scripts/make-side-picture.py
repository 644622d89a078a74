#!/usr/bin/env python3
"""Draws the wizard pages' side picture and writes it as a BMP file.

The picture is our own drawing: a night-to-dawn sky, a low sun with rings,
a few stars and two rolling hills. It is written as an 8-bit bitmap with
run-length compression (BI_RLE8), which keeps the installer small: the
program converts it to 24 bits when it loads it. The palette holds only the
colours the drawing uses (the header's colour count says how many), not all
256 entries an 8-bit bitmap may have.

Usage: make-side-picture.py [output.bmp]   (default resources/side_picture.bmp)
"""
import math
import struct
import sys

WIDTH, HEIGHT = 212, 424  # the 1 : 2 proportion of the pages' picture control

SKY_LEVELS = 64
SKY_TOP, SKY_BOTTOM = (18, 32, 84), (236, 150, 96)  # (r, g, b)
SUN_RINGS = [(255, 236, 170), (252, 214, 132), (246, 186, 104), (236, 160, 92)]
STAR = (250, 250, 235)
HILLS = [(52, 58, 104), (30, 36, 70)]


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def palette():
    colours = [mix(SKY_TOP, SKY_BOTTOM, i / (SKY_LEVELS - 1)) for i in range(SKY_LEVELS)]
    return colours + SUN_RINGS + [STAR] + HILLS


SUN_BASE = SKY_LEVELS
STAR_INDEX = SUN_BASE + len(SUN_RINGS)
HILL_BASE = STAR_INDEX + 1

STARS = [(24, 30), (70, 18), (118, 52), (186, 26), (40, 96), (160, 150), (92, 130), (200, 88), (14, 170)]


def pixel(x, y):
    """Palette index of the pixel at column x, row y (row 0 at the top)."""
    near_hill = 286 + 16 * math.sin(x / 21.0 + 0.6) + 6 * math.sin(x / 7.0)
    far_hill = 330 + 12 * math.sin(x / 15.0 + 2.1)
    if y >= far_hill:
        return HILL_BASE + 1
    if y >= near_hill:
        return HILL_BASE
    d = math.hypot(x - 132, y - 238)
    if d < 44:
        return SUN_BASE + min(len(SUN_RINGS) - 1, int(d // 11))
    for sx, sy in STARS:
        if abs(x - sx) <= 1 and abs(y - sy) <= 1 and (x == sx or y == sy):
            return STAR_INDEX
    return min(SKY_LEVELS - 1, y * SKY_LEVELS // 300)


def rle8_rows():
    """BI_RLE8 data: runs of (count, index), rows bottom-up."""
    out = bytearray()
    for y in range(HEIGHT - 1, -1, -1):
        row = [pixel(x, y) for x in range(WIDTH)]
        x = 0
        while x < WIDTH:
            run = 1
            while x + run < WIDTH and run < 255 and row[x + run] == row[x]:
                run += 1
            out += bytes((run, row[x]))
            x += run
        out += b"\x00\x00"  # end of line
    out[-2:] = b"\x00\x01"  # end of bitmap
    return bytes(out)


def bmp():
    pixels = rle8_rows()
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette())
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 1, len(pixels), 2835, 2835, len(palette()), 0)
    offset = 14 + len(info) + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + colours + pixels


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else "resources/side_picture.bmp"
    data = bmp()
    with open(path, "wb") as f:
        f.write(data)
    print(f"{path}: {WIDTH} x {HEIGHT}, {len(data)} bytes")
