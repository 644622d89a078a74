"""The installer reads a setup's settings under Wine exactly as the builder's
`inspect` reads them natively.

tests/wine/projects/full.toml sets every key of the project file, so every
settings field carries a value. The setup built from it is read by
`vorlune-build inspect --json` (native) and by read_setup.exe (the runtime's
reading code, cross-built) under Wine; both print the record with the same
printer, and the two are compared field by field.

Two damaged copies follow: one whose settings block no longer matches its
check word, and one whose end marker is wrong under a correct check word.
Both readers must stop with the same error number (the one named for that
damage) and have read the same fields until then.
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

PROJECT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "projects", "full.toml")
SETTINGS_END_MARKER = 0xD3E82B97
CHECKSUM_SEED = 0x7E3B19C5
ERROR_SETTINGS_CHECKSUM = 25
ERROR_END_MARKER = 32
# Fields that cannot carry a value of their own: the reserved bytes are
# always written as zeros, MonoColor is derived (the two colours differ
# here), and the first language is the current one when nothing chooses.
UNSET_BY_DESIGN = {"Reserved", "MonoColor", "currentLanguage"}


def write_inputs(folder):
    """The files full.toml names, next to a copy of it."""
    def put(relative, content):
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content.encode("cp1252") if isinstance(content, str) else content)

    shutil.copy(PROJECT, os.path.join(folder, "full.toml"))
    put("license.txt", "License line 1\nline 2\n")
    put("readme.txt", "Readme with \xe9\n")
    pixels = bytes([0, 0, 255, 0]) * 4
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    put("picture.bmp", b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 54) + info + pixels)
    put("folder.ico", bytes([0, 0, 1, 0, 1, 0]) + bytes(range(64)))
    put("patch.bin", bytes(range(200, 232)))
    for name, content in {"a.txt": "A", "sub/b.txt": "B", "skip/c.txt": "C", "tool.exe": b"MZtool",
                          "sys.dll": b"MZsys", "font.ttf": b"\0\1\0\0font", "data.dat": b"data"}.items():
        put("payload/" + name, content)
    return os.path.join(folder, "full.toml")


# -- the archive, as far as the damage needs it -----------------------------------

def checksum(data):
    """ArchiveChecksum: the seed plus every little-endian word, the tail
    bytes as signed numbers, plus the length."""
    if not data:
        return CHECKSUM_SEED
    words = len(data) // 4
    total = CHECKSUM_SEED + sum(struct.unpack_from("<%dI" % words, data))
    for b in data[words * 4:]:
        total += b - 256 if b >= 128 else b
    return (total + len(data)) & 0xFFFFFFFF


def scramble(data, word):
    pattern = struct.pack("<I", word)
    return bytes(b ^ pattern[i & 3] for i, b in enumerate(data))


def setup_section(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    count = struct.unpack_from("<H", image, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", image, pe + 20)[0]
    for i in range(count):
        entry = table + 40 * i
        if image[entry:entry + 8].rstrip(b"\0") == b".setup":
            size, offset = struct.unpack_from("<II", image, entry + 16)
            return offset, size
    raise AssertionError("no .setup section")


class Archive:
    """The header words, the packed settings and what follows them."""

    def __init__(self, image):
        self.image = image
        self.offset, self.size = setup_section(image)
        section = image[self.offset:self.offset + self.size]
        self.words = list(struct.unpack_from("<IiiIIiiiI", section, 0))
        file_count = self.words[6]
        self.sizes_end = 36 + 4 * file_count
        packed_size = self.words[2]
        self.head = section[:self.sizes_end]
        self.packed = section[self.sizes_end:self.sizes_end + packed_size]
        self.tail = section[self.sizes_end + packed_size:]

    @property
    def check(self):
        return self.words[3]

    def with_settings(self, packed_scrambled, check):
        """A copy of the setup carrying another packed settings block. The
        section keeps its size, so the PE headers stay as they are; the data
        area behind the block moves (neither reader gets that far)."""
        words = list(self.words)
        words[2] = len(packed_scrambled)
        words[3] = check
        section = struct.pack("<IiiIIiiiI", *words) + self.head[36:] + packed_scrambled + self.tail
        section = section[:self.size].ljust(self.size, b"\0")
        return self.image[:self.offset] + section + self.image[self.offset + self.size:]


def run_builder(*args):
    subprocess.run([projects.builder()] + list(args), check=True, timeout=300)


def unpacked_settings(archive, folder):
    packed = os.path.join(folder, "settings.packed")
    with open(packed, "wb") as f:
        f.write(scramble(archive.packed, archive.check))
    run_builder("unpack", packed, packed + ".raw")
    with open(packed + ".raw", "rb") as f:
        return f.read()


def packed_settings(block, folder):
    raw = os.path.join(folder, "damaged.raw")
    with open(raw, "wb") as f:
        f.write(block)
    run_builder("pack", raw, raw + ".packed")
    with open(raw + ".packed", "rb") as f:
        return f.read()


# -- the two readers ------------------------------------------------------------------

def read_native(setup):
    """(error number or 0, settings record) as `inspect --json` gives them."""
    done = subprocess.run([projects.builder(), "inspect", setup, "--json"], capture_output=True, timeout=300)
    found = re.search(r"error code (\d+)", done.stderr.decode("latin-1"))
    code = int(found.group(1)) if found else 0
    assert (done.returncode == 0) == (code == 0), done.stderr
    return code, json.loads(done.stdout.decode("ascii")).get("Settings")


def read_under_wine(prefix, setup):
    windows_path = prefix.put_file(setup, "C:\\setups\\" + os.path.basename(setup))
    result = prefix.run(harness.tool("read_setup"), [windows_path])
    assert not result.timed_out, result
    reply = json.loads(result.stdout)
    assert result.exit_code == (0 if reply["code"] == 0 else 1), (result, reply)
    return reply["code"], reply.get("settings")


def differences(native, wine, path="Settings"):
    """Every place where the two readings differ, as printable lines."""
    if isinstance(native, dict) and isinstance(wine, dict):
        lines = []
        for key in list(native) + [k for k in wine if k not in native]:
            if key not in wine:
                lines.append("%s.%s: only native (%s)" % (path, key, json.dumps(native[key])[:120]))
            elif key not in native:
                lines.append("%s.%s: only under Wine (%s)" % (path, key, json.dumps(wine[key])[:120]))
            else:
                lines += differences(native[key], wine[key], "%s.%s" % (path, key))
        return lines
    if isinstance(native, list) and isinstance(wine, list):
        lines = [] if len(native) == len(wine) else ["%s: %d items native, %d under Wine" %
                                                     (path, len(native), len(wine))]
        for i, (a, b) in enumerate(zip(native, wine)):
            lines += differences(a, b, "%s[%d]" % (path, i))
        return lines
    if native != wine:
        return ["%s: native %s, under Wine %s" % (path, json.dumps(native)[:200], json.dumps(wine)[:200])]
    return []


def expect_same_reading(prefix, setup, expected_code):
    native_code, native = read_native(setup)
    wine_code, wine = read_under_wine(prefix, setup)
    name = os.path.basename(setup)
    print("%s: native error %d, under Wine %d, %d fields" % (name, native_code, wine_code, len(native or {})))
    assert native_code == expected_code, "%s: native inspect gave error %d" % (name, native_code)
    assert wine_code == expected_code, "%s: read under Wine gave error %d" % (name, wine_code)
    diff = differences(native, wine)
    for line in diff:
        print("  " + line)
    assert not diff, "%s: %d fields differ" % (name, len(diff))
    return native


def is_unset(value):
    return value in ("", 0, 0.0, False, None, [], {})


def unset_fields(record):
    found = []
    for key, value in record.items():
        if key in UNSET_BY_DESIGN:
            continue
        if is_unset(value) or (isinstance(value, list) and any(is_unset(v) for v in value)):
            found.append(key)
    return found


def test():
    with tempfile.TemporaryDirectory() as folder, harness.Prefix("settings_under_wine") as prefix:
        setup = projects.build_project(write_inputs(folder), os.path.join(folder, "full.exe"))

        record = expect_same_reading(prefix, setup, 0)
        assert not unset_fields(record), "fields the project leaves unset: %s" % unset_fields(record)

        with open(setup, "rb") as f:
            archive = Archive(f.read())
        block = unpacked_settings(archive, folder)
        assert checksum(block) == archive.check, "the checksum here differs from the installer's"
        assert struct.unpack_from("<I", block, len(block) - 4)[0] == SETTINGS_END_MARKER

        # One text byte changed, the check word kept: the block's checksum
        # no longer matches.
        at = block.index(b"Full Product")
        changed = block[:at] + b"G" + block[at + 1:]
        damaged = os.path.join(folder, "checksum.exe")
        with open(damaged, "wb") as f:
            f.write(archive.with_settings(scramble(packed_settings(changed, folder), archive.check), archive.check))
        expect_same_reading(prefix, damaged, ERROR_SETTINGS_CHECKSUM)

        # A wrong end marker under a correct check word: every field reads,
        # then the marker is refused.
        changed = block[:-4] + struct.pack("<I", SETTINGS_END_MARKER ^ 1)
        check = checksum(changed)
        damaged = os.path.join(folder, "end_marker.exe")
        with open(damaged, "wb") as f:
            f.write(archive.with_settings(scramble(packed_settings(changed, folder), check), check))
        partial = expect_same_reading(prefix, damaged, ERROR_END_MARKER)
        assert partial == record, "the fields before the end marker read differently"


if __name__ == "__main__":
    harness.main_guard(test)
