#!/usr/bin/env python3
"""Writes an .ico of 8-bit palette images from square RGBA pictures.

    write-palette-icon.py OUTPUT.ico SIZE:RAW [SIZE:RAW ...]

Each RAW file holds SIZE x SIZE pixels of 4 bytes (r, g, b, a), rows from
the top (ImageMagick: `convert picture.png -depth 8 rgba:picture.raw`). An 8-bit
image keeps every colour of a small icon exactly (the drawing has fewer than
256) at a third to a half of the bytes of a 32-bit one; every product's
setup and uninstaller carries the icon. The price is the edge: the
transparency mask has one bit, so a pixel is shown when it is at least half
opaque. The palette holds only the colours used (the header's colour
count); pixels left out show as black in the colour image, which the mask
turns into the background. Works back to Windows XP, which reads no
PNG-compressed icons.
"""
import struct
import sys


def row_bytes(bits_per_row):
    return (bits_per_row + 31) // 32 * 4  # DIB rows are padded to 4 bytes


def image(size, rgba):
    pixels = [rgba[i:i + 4] for i in range(0, len(rgba), 4)]
    assert len(pixels) == size * size, "raw picture of the wrong size"
    shown = [p[3] >= 128 for p in pixels]
    colours = [tuple(p[:3]) if s else (0, 0, 0) for p, s in zip(pixels, shown)]
    palette = sorted(set(colours))
    assert len(palette) <= 256, "more than 256 colours: reduce the picture first"
    index = {c: i for i, c in enumerate(palette)}
    xor, mask = bytearray(), bytearray()
    for y in range(size - 1, -1, -1):  # bottom-up
        row = [index[colours[y * size + x]] for x in range(size)]
        xor += bytes(row) + b"\0" * (row_bytes(8 * size) - size)
        bits = 0
        for x in range(size):
            bits = bits << 1 | (0 if shown[y * size + x] else 1)
        mask += bits.to_bytes(size // 8, "big") + b"\0" * (row_bytes(size) - size // 8)
    # The height of an icon image counts the colour image and the mask.
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 8, 0, len(xor) + len(mask), 0, 0,
                         len(palette), 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + table + bytes(xor) + bytes(mask)


def main(argv):
    output, pictures = argv[0], argv[1:]
    images = []
    for spec in pictures:
        size, path = spec.split(":", 1)
        with open(path, "rb") as f:
            images.append((int(size), image(int(size), f.read())))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 8, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(output, "wb") as f:
        f.write(out)
    print(f"wrote {output}: {len(out)} bytes")


if __name__ == "__main__":
    main(sys.argv[1:])
