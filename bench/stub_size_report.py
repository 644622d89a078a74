#!/usr/bin/env python3
"""Where the bytes of the stub come from, read from its link map.

    python3 bench/stub_size_report.py [MAP] [--exe EXE] [--objects N] [--library NAME]

MAP is the GNU ld map the stub link writes beside the executable (default
build/win/vorlune-stub.map). It prints the bytes of every output section,
then per library (archive, or the plain object file) and per object
(archive member) the bytes it brings into the image, largest first. The
executable (default: the map's name with .exe) gives the sections the
linker adds after the map is written (.rsrc, .reloc) and the file size.

Sizes are those of the input sections placed in the image; sections that
occupy no file bytes (.bss, common symbols) are left out of the per-library
and per-object figures, alignment padding is counted as "(fill)".
Python standard library only.
"""

import argparse
import os
import re
import struct
import sys
from collections import defaultdict

# An input section on one line, or its address/size/file on the line after
# a name too long to share it.
INPUT_LINE = re.compile(r"^ (\S+)\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)\s+(.+)$")
INPUT_NAME = re.compile(r"^ (\S+)$")
CONTINUATION = re.compile(r"^\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)\s+(.+)$")
OUTPUT_LINE = re.compile(r"^(\.\S+|/DISCARD/)\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)")
OUTPUT_NAME = re.compile(r"^(\.\S+|/DISCARD/)\s*$")
FILL_LINE = re.compile(r"^ \*fill\*\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)")
ARCHIVE_MEMBER = re.compile(r"^(.*\.a)\((.+)\)$")
LTRANS_OBJECT = re.compile(r"^\w+\.ltrans\d+\.ltrans\.o$")

# Output sections that take no bytes of the file.
NO_FILE_BYTES = (".bss",)
# Dropped by the link (stripped debug information, discarded sections).
NOT_IN_IMAGE = ("/DISCARD/", ".debug", ".zdebug", ".stab")


def library_and_object(origin):
    """('libstdc++.a', 'string-inst.o') for an archive member, the file's
    own name twice for a plain object, the text itself for linker data."""
    origin = origin.strip()
    match = ARCHIVE_MEMBER.match(origin)
    if match:
        return os.path.basename(match.group(1)), match.group(2)
    if origin.split()[0] in ("LONG", "SHORT", "BYTE", "QUAD", "SQUAD"):
        return "(linker)", "(linker data)"
    name = os.path.basename(origin)
    if LTRANS_OBJECT.match(name):
        # The link-time optimiser's output, under a temporary name that
        # changes with every link.
        name = "(whole-program code, link-time optimised)"
    return name, name


def parse_map(lines):
    """Returns ({output section: size}, [(output section, library, object, size)])."""
    outputs = {}
    pieces = []
    in_memory_map = False
    current = None  # the output section being filled
    pending_output = None
    pending_input = None
    for line in lines:
        line = line.rstrip("\n")
        if not in_memory_map:
            in_memory_map = line.startswith("Linker script and memory map")
            continue
        if pending_output:
            match = re.match(r"^\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)", line)
            if match:
                current = pending_output
                outputs[current] = int(match.group(2), 16)
                pending_output = None
                continue
            current = pending_output
            pending_output = None
        match = OUTPUT_LINE.match(line)
        if match:
            current = match.group(1)
            outputs[current] = int(match.group(3), 16)
            pending_input = None
            continue
        match = OUTPUT_NAME.match(line)
        if match:
            pending_output = match.group(1)
            pending_input = None
            continue
        if current is None:
            continue
        match = FILL_LINE.match(line)
        if match:
            pieces.append((current, "(fill)", "(fill)", int(match.group(2), 16)))
            pending_input = None
            continue
        match = INPUT_LINE.match(line)
        if match and not match.group(1).startswith("*"):
            library, obj = library_and_object(match.group(4))
            pieces.append((current, library, obj, int(match.group(3), 16)))
            pending_input = None
            continue
        match = INPUT_NAME.match(line)
        if match and not match.group(1).startswith("*"):
            pending_input = match.group(1)
            continue
        match = CONTINUATION.match(line)
        if match:
            library, obj = library_and_object(match.group(3))
            if pending_input is None and library != "(linker)":
                continue  # a symbol line that happens to carry two numbers
            pieces.append((current, library, obj, int(match.group(2), 16)))
            pending_input = None
            continue
    return outputs, pieces


def pe_sections(path):
    """[(name, raw size in file, virtual size)] of a PE image, and the file size."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: not a PE image")
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    sections = []
    for i in range(count):
        entry = table + 40 * i
        name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
        virtual_size, _, raw_size = struct.unpack_from("<III", data, entry + 8)
        sections.append((name, raw_size, virtual_size))
    return sections, len(data)


def in_image(section):
    return not section.startswith(NOT_IN_IMAGE)


def print_table(title, rows, total, limit=None):
    print(f"\n{title}")
    shown = rows if limit is None else rows[:limit]
    width = max([len(name) for name, _ in shown] + [10])
    for name, size in shown:
        share = 100.0 * size / total if total else 0.0
        print(f"  {name:<{width}} {size:>9,} {share:5.1f}%")
    if limit is not None and len(rows) > limit:
        rest = sum(size for _, size in rows[limit:])
        print(f"  {'(' + str(len(rows) - limit) + ' more)':<{width}} {rest:>9,}")


def report(map_path, exe_path, object_limit, library_filter):
    with open(map_path, encoding="utf-8", errors="replace") as f:
        outputs, pieces = parse_map(f)
    if not pieces:
        sys.exit(f"{map_path}: no memory map found (is it a GNU ld map?)")
    counted = [p for p in pieces if in_image(p[0]) and p[0] not in NO_FILE_BYTES]

    if exe_path and os.path.exists(exe_path):
        sections, file_size = pe_sections(exe_path)
        print(f"{exe_path}: {file_size:,} bytes")
        print_table("sections in the file (raw size, virtual size in brackets)",
                    [(f"{name} ({virtual:,})", raw) for name, raw, virtual in sections], file_size)
    else:
        print_table("output sections of the map",
                    [(name, size) for name, size in outputs.items() if in_image(name)],
                    sum(size for name, size in outputs.items() if in_image(name)))

    total = sum(p[3] for p in counted)
    per_library = defaultdict(int)
    per_library_section = defaultdict(lambda: defaultdict(int))
    for section, library, _, size in counted:
        per_library[library] += size
        per_library_section[library][section] += size
    rows = sorted(per_library.items(), key=lambda item: -item[1])
    print(f"\nper library ({total:,} bytes of input sections in the file)")
    width = max(len(name) for name, _ in rows)
    for name, size in rows:
        parts = sorted(per_library_section[name].items(), key=lambda item: -item[1])
        detail = ", ".join(f"{s} {n:,}" for s, n in parts[:4])
        print(f"  {name:<{width}} {size:>9,} {100.0 * size / total:5.1f}%  {detail}")

    per_object = defaultdict(int)
    for _, library, obj, size in counted:
        if library_filter and library_filter not in library:
            continue
        per_object[f"{library}({obj})" if library != obj else obj] += size
    rows = sorted(per_object.items(), key=lambda item: -item[1])
    title = f"per object{' of ' + library_filter if library_filter else ''}, largest first"
    print_table(title, rows, total, object_limit)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("map", nargs="?", default="build/win/vorlune-stub.map")
    parser.add_argument("--exe", help="the linked stub (default: MAP with .exe)")
    parser.add_argument("--objects", type=int, default=40, help="objects to list (0: all)")
    parser.add_argument("--library", help="list only the objects of libraries whose name contains this")
    args = parser.parse_args()
    exe = args.exe or os.path.splitext(args.map)[0] + ".exe"
    report(args.map, exe, args.objects or None, args.library)


if __name__ == "__main__":
    main()
