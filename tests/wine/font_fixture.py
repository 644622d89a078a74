"""A small TrueType font of a chosen family, made with the standard library
only, so that no test depends on the fonts a machine has: a system font may
already be registered by Wine (Wine lists the host's fonts as its own), and
a test that installs and removes it would then take Wine's entry away.

    data = font_fixture.truetype("Vorlune Test Sans")

The font holds what Windows (and Wine, through FreeType) needs to accept it
with AddFontResource and list its family: head, hhea, maxp, OS/2, name,
cmap, post, glyf, loca and hmtx. Every printable ASCII character has a
glyph (a box; the space is empty), so the family is also usable for text.

Run as a script, it writes one font: font_fixture.py FAMILY OUTPUT.ttf
(the cross build makes the Windows-side tests' font that way).
"""
import struct
import sys

UNITS_PER_EM = 1000
ASCENT, DESCENT = 800, -200
ADVANCE = 500
BOX = (50, 0, 450, 700)  # xMin, yMin, xMax, yMax of the box glyph
FIRST_CHAR, LAST_CHAR = 0x20, 0x7E
# Glyph 0 is .notdef (a box), glyph 1 the space (no outline), then one box
# for each character after the space.
GLYPH_COUNT = 2 + LAST_CHAR - FIRST_CHAR


def _box_glyph():
    x_min, y_min, x_max, y_max = BOX
    points = [(x_min, y_min), (x_min, y_max), (x_max, y_max), (x_max, y_min)]  # clockwise: filled
    flags = bytes([0x01] * len(points))  # on the curve, full 16-bit deltas
    xs, ys, last = [], [], (0, 0)
    for x, y in points:
        xs.append(x - last[0])
        ys.append(y - last[1])
        last = (x, y)
    data = struct.pack(">hhhhh", 1, x_min, y_min, x_max, y_max) + struct.pack(">HH", len(points) - 1, 0)
    data += flags + struct.pack(">%dh" % len(xs), *xs) + struct.pack(">%dh" % len(ys), *ys)
    return data + b"\0" * (-len(data) % 4)


def _glyf_loca():
    box = _box_glyph()
    glyphs = [box, b""] + [box] * (GLYPH_COUNT - 2)
    offsets, at = [], 0
    for glyph in glyphs:
        offsets.append(at)
        at += len(glyph)
    offsets.append(at)
    return b"".join(glyphs), struct.pack(">%dI" % len(offsets), *offsets)


def _head():
    # checkSumAdjustment (offset 8) is filled in once the whole font is known.
    return struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS_PER_EM,
                       0, 0, BOX[0], BOX[1], BOX[2], BOX[3], 0, 8, 2, 1, 0)


def _hhea():
    return struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ASCENT, DESCENT, 0, ADVANCE, 0, ADVANCE - BOX[2], BOX[2],
                       1, 0, 0, 0, 0, 0, 0, 0, GLYPH_COUNT)


def _maxp():
    return struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, GLYPH_COUNT, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)


def _os2():
    panose = bytes([2, 11, 6, 4, 2, 2, 2, 2, 2, 4])  # sans serif, book weight
    return (struct.pack(">HhHHHhhhhhhhhhhh", 4, ADVANCE, 400, 5, 0, 650, 700, 0, 140, 650, 700, 0, 480, 50, 250, 0)
            + panose
            + struct.pack(">IIII", 1, 0, 0, 0)  # Basic Latin
            + b"VRLN"
            + struct.pack(">HHHhhhHHII", 0x0040, FIRST_CHAR, LAST_CHAR, ASCENT, DESCENT, 0, ASCENT, -DESCENT,
                          1, 0)  # regular; code page 1252
            + struct.pack(">hhHHH", 500, 700, 0, 0x20, 1))


def _name(family):
    postscript = "".join(c for c in family if c.isalnum()) + "-Regular"
    names = {0: "Made for the Vorlune Setup tests", 1: family, 2: "Regular", 3: family + " Regular 1.000",
             4: family, 5: "Version 1.000", 6: postscript}
    records, storage = [], b""
    # Macintosh (Roman, English) and Windows (Unicode BMP, US English),
    # sorted by platform, encoding, language and name as the format asks.
    for platform, encoding, language, codec in ((1, 0, 0, "latin-1"), (3, 1, 0x409, "utf-16-be")):
        for name_id, text in sorted(names.items()):
            data = text.encode(codec)
            records.append(struct.pack(">HHHHHH", platform, encoding, language, name_id, len(data), len(storage)))
            storage += data
    header = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    return header + b"".join(records) + storage


def _cmap():
    # Format 4: one segment for the printable characters (glyphs from 1 on)
    # and the closing 0xFFFF segment.
    seg_count = 2
    subtable = struct.pack(">HHHHHHH", 4, 16 + 8 * seg_count, 0, 2 * seg_count, 4, 1, 0)
    subtable += struct.pack(">HH", LAST_CHAR, 0xFFFF) + b"\0\0" + struct.pack(">HH", FIRST_CHAR, 0xFFFF)
    subtable += struct.pack(">HH", (1 - FIRST_CHAR) & 0xFFFF, 1) + struct.pack(">HH", 0, 0)
    # Unicode BMP and Windows Unicode BMP name the same subtable.
    return struct.pack(">HHHHIHHI", 0, 2, 0, 3, 20, 3, 1, 20) + subtable


def _post():
    return struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)


def _hmtx():
    metrics = [(ADVANCE, BOX[0]), (ADVANCE, 0)] + [(ADVANCE, BOX[0])] * (GLYPH_COUNT - 2)
    return b"".join(struct.pack(">Hh", a, lsb) for a, lsb in metrics)


def _checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def truetype(family):
    """The bytes of a TrueType font whose family (and full name) is `family`."""
    glyf, loca = _glyf_loca()
    tables = {"head": _head(), "hhea": _hhea(), "maxp": _maxp(), "OS/2": _os2(), "name": _name(family),
              "cmap": _cmap(), "post": _post(), "glyf": glyf, "loca": loca, "hmtx": _hmtx()}
    tags = sorted(tables)
    count = len(tags)
    power = 1 << (count.bit_length() - 1)
    directory = struct.pack(">IHHHH", 0x00010000, count, power * 16, power.bit_length() - 1, count * 16 - power * 16)
    offset = 12 + 16 * count
    records, body = b"", b""
    for tag in tags:
        data = tables[tag]
        records += struct.pack(">4sIII", tag.encode("ascii"), _checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(directory + records + body)
    head_at = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index("head")])
    struct.pack_into(">I", font, head_at + 8, (0xB1B0AFBA - _checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: font_fixture.py FAMILY OUTPUT.ttf")
    with open(sys.argv[2], "wb") as f:
        f.write(truetype(sys.argv[1]))
