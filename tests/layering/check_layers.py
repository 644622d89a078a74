#!/usr/bin/env python3
"""Fails on an #include that points up the layers of docs/architecture.md.

Usage: check_layers.py SOURCE_DIR    checks the tree, lists every upward include
       check_layers.py --self-test   checks the rules on small trees of its own

A quoted include names its file from the top of the tree ("ui/pages.h"); one
without a folder is a file beside the includer. The first folder of both
paths decides. Tests, fuzz targets and benches stand on top of everything
and are not read.
"""
import os
import re
import sys
import tempfile
import unittest

# Rank of each runtime folder: a file may include its own folder and any of
# lower rank, unless its row in NOT_INCLUDED says otherwise.
RANKS = {
    "resources": 0,  # dialog numbers shared by the templates and the code
    "platform": 0,
    "sg_core": 1,
    "run": 2,
    "archive": 3,
    "actions": 3,
    "uninstall": 3,
    "ui": 3,
    "report": 3,
    "driver": 4,
}

# Pairs of the same rank that still must not meet: the reader of the setup
# archive knows nothing of what is done with its files.
NOT_INCLUDED = {
    "archive": {"actions", "uninstall", "ui"},
}

# The builder is native and links only the format code: its own files, the
# archive layout and the core.
BUILDER_MAY_INCLUDE = {"builder", "archive", "sg_core"}

# The two implementations of the platform calls stand side by side, and the
# code above sees only their interface, platform/*.h.
PLATFORM_SIDES = ("platform/win32", "platform/fake")

# Windows' own headers belong to the real implementation alone.
WINDOWS_HEADERS = {"windows.h", "shlobj.h", "shellapi.h", "shobjidl.h", "objbase.h", "ole2.h",
                   "oleauto.h", "commctrl.h", "aclapi.h", "netfw.h", "winternl.h", "winreg.h"}

# Write access to the options: the driver alone changes what the user asked
# for; every other layer reads run/options.h.
DRIVER_ONLY = {"run/set_options.h": {"driver", "run"}}

SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def top(path):
    return path.split("/", 1)[0]


def side(path):
    for s in PLATFORM_SIDES:
        if path.startswith(s + "/"):
            return s
    return None


def fault(includer, target, angle):
    """Why `includer` may not include `target` (tree paths); None when it may."""
    if angle:
        if target.lower() in WINDOWS_HEADERS and not includer.startswith("platform/win32/"):
            return "Windows headers belong to platform/win32"
        return None
    source, dest = top(includer), top(target)
    if source == "builder":
        return None if dest in BUILDER_MAY_INCLUDE else "the builder links only builder/, archive/ and sg_core/"
    if source not in RANKS:
        return None
    if dest not in RANKS:
        return dest + "/ is not part of the runtime"
    if target in DRIVER_ONLY and source not in DRIVER_ONLY[target]:
        return "only the driver sets the options"
    if side(target) and side(target) != side(includer):
        return "only " + side(target) + " itself sees its files"
    if dest == source:
        return None
    if RANKS[dest] > RANKS[source]:
        return dest + "/ lies above " + source + "/"
    if dest in NOT_INCLUDED.get(source, ()):
        return source + "/ must not include " + dest + "/"
    return None


def resolve(root, includer, written):
    """The tree path an include names."""
    if "/" in written and not written.startswith("."):
        return written
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), written))
    return beside.replace(os.sep, "/")


def upward_includes(root):
    found = []
    folders = sorted(set(RANKS) | {"builder"})
    for folder in folders:
        for here, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(here, name)
                includer = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        angle = m.group(1) == "<"
                        target = m.group(2) if angle else resolve(root, includer, m.group(2))
                        why = fault(includer, target, angle)
                        if why:
                            found.append("%s:%d: includes %s: %s" % (includer, number, m.group(2), why))
    return found


class Rules(unittest.TestCase):
    # (includer, include as written, angle brackets, allowed)
    CASES = [
        ("ui/pages.cpp", "run/options.h", False, True),
        ("ui/pages.cpp", "actions/versions.h", False, True),
        ("actions/fonts.cpp", "uninstall/registry_changes.h", False, True),
        ("archive/data_area.cpp", "report/errors.h", False, True),
        ("archive/data_area.cpp", "actions/install_file.h", False, False),
        ("archive/data_area.cpp", "ui/progress.h", False, False),
        ("archive/data_area.cpp", "uninstall/entries.h", False, False),
        ("report/errors.cpp", "driver/options.h", False, False),
        ("run/placeholders.cpp", "archive/settings.h", False, False),
        ("sg_core/paths.cpp", "run/options.h", False, False),
        ("platform/fake/files.cpp", "sg_core/paths.h", False, False),
        ("driver/phases.cpp", "uninstall/record.h", False, True),
        ("driver/startup.cpp", "run/set_options.h", False, True),
        ("ui/install_dir.cpp", "run/set_options.h", False, False),
        ("driver/stub/main.cpp", "driver/startup.h", False, True),
        ("ui/pages.cpp", "platform/ui.h", False, True),
        ("ui/pages.cpp", "platform/fake/fake.h", False, False),
        ("platform/fake/ui.cpp", "platform/win32/names.h", False, False),
        ("platform/win32/ui.cpp", "platform/win32/names.h", False, True),
        ("ui/pages.cpp", "resources/dialog_ids.h", False, True),
        ("actions/batch.cpp", "builder/file_io.h", False, False),
        ("builder/setup_extract.cpp", "archive/record_walk.h", False, True),
        ("builder/setup_extract.cpp", "report/errors.h", False, False),
        ("archive/unpack.cpp", "bit_reader.h", False, True),
        ("archive/unpack.cpp", "../ui/pages.h", False, False),
        ("ui/pages.cpp", "windows.h", True, False),
        ("platform/win32/ui.cpp", "windows.h", True, True),
        ("ui/pages.cpp", "string", True, True),
    ]

    def test_rules(self):
        for includer, written, angle, allowed in self.CASES:
            target = written if angle else resolve(".", includer, written)
            with self.subTest(includer=includer, include=written):
                self.assertEqual(fault(includer, target, angle) is None, allowed, fault(includer, target, angle))

    def test_tree_walk_reports_file_and_line(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "archive"))
            os.makedirs(os.path.join(root, "ui"))
            with open(os.path.join(root, "archive", "data_area.cpp"), "w") as f:
                f.write('#include "archive/data_area.h"\n\n#include <cstring>\n  #  include "ui/progress.h"\n')
            with open(os.path.join(root, "ui", "progress.cpp"), "w") as f:
                f.write('#include "archive/data_area.h"\n')
            self.assertEqual(upward_includes(root),
                             ["archive/data_area.cpp:4: includes ui/progress.h: archive/ must not include ui/"])


def main():
    if sys.argv[1:] == ["--self-test"]:
        unittest.main(argv=[sys.argv[0]])
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = upward_includes(sys.argv[1])
    for line in found:
        print(line)
    if found:
        print("%d include(s) point up the layers (see docs/architecture.md)" % len(found))
        sys.exit(1)
    print("every include points down the layers")


if __name__ == "__main__":
    main()
