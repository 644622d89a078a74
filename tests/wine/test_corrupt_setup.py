"""Single-byte changes across a small setup's archive (header, packed
settings, data area), each run in automatic mode under Wine. Every run ends
in the corrupt-installer report ("Error code: N"), or - for a byte no check
covers - does exactly what the changed archive describes: it installs the
same files, refuses a newer format version, or asks for the volume a larger
data size implies. Nothing crashes, and no file is written before the data
area's checksum has passed."""
import os
import random
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from prefix_state import PrefixState, build_setup, inspect, write_text  # noqa: E402

INSTALL_DIR = r"C:\Corrupt"
PROJECT = """
[product]
name = "Corrupt Test"

[folders]
install = "C:\\\\Corrupt"

[flags]
ShowProgressWindow = false

[data]
chunk_size = 512

[[files]]
source = "payload/**/*"
"""
PAYLOAD = {
    "a.txt": b"".join(b"first file, line %d\r\n" % i for i in range(60)),
    "sub/b.bin": bytes(random.Random(7).getrandbits(8) for _ in range(700)),
    "sub/c.txt": b"third\r\n",
}
# Errors raised before the data area's checksum has passed (archive header,
# settings block, data area assembly): no file may exist after them.
EARLY_CODES = {9, 10, 20, 22, 25, 27, 28, 29, 35, 40, 42, 43, 44, 45, 47, 50, 55}
CORRUPT = re.compile(r"Error code: (\d+)$")
VERSION = "does not match the version of"
VOLUME = "Please insert disk 2 into drive C: and click OK."


def positions(info):
    """Offsets into the section: every header word, and a sample of the
    settings and of the data area (their ends included)."""
    header = 36 + 4 * info["FileCount"]
    data_start = header + info["SettingsPackedSize"]
    data_end = data_start + info["DataSize"]
    assert info["ImageArchiveSize"] == data_end, info
    rng = random.Random(1234)
    picks = [("header", off) for off in range(0, header, 4)]
    picks += [("header", 5), ("header", 39)]  # a high byte of the version and of a size
    picks += [("settings", off) for off in [header, data_start - 1] + rng.sample(range(header, data_start), 4)]
    picks += [("data", off) for off in [data_start, data_start + 4, data_start + 8, data_end - 1] +
              rng.sample(range(data_start, data_end), 4)]
    return picks


def installed_files(prefix):
    root = prefix.unix_path(INSTALL_DIR)
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                found[os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")] = f.read()
    return found


def outcome(result, files):
    """(kind, detail) of one run."""
    assert not result.timed_out, result
    assert result.exit_code == 1, result
    texts = [b["text"] for b in result.boxes]
    for text in texts:
        m = CORRUPT.search(text)
        if m:
            return "corrupt", int(m.group(1))
    if any(VERSION in t for t in texts):
        return "version", None
    if any(VOLUME in t for t in texts):
        return "volume", None
    if texts == [] and files == PAYLOAD:
        return "installed", None
    raise AssertionError("unexpected end: boxes %r, files %r" % (result.boxes, sorted(files)))


def test():
    with tempfile.TemporaryDirectory() as root:
        for rel, data in PAYLOAD.items():
            os.makedirs(os.path.dirname(os.path.join(root, "payload", rel)), exist_ok=True)
            with open(os.path.join(root, "payload", rel), "wb") as f:
                f.write(data)
        write_text(os.path.join(root, "project.toml"), PROJECT)
        setup = build_setup(os.path.join(root, "project.toml"), os.path.join(root, "setup.exe"))
        info = inspect(setup)
        with open(setup, "rb") as f:
            original = f.read()
        base = info["SectionRawOffset"]
        picks = positions(info)
        assert len(picks) >= 20, picks

        with harness.Prefix("corrupt_setup") as prefix:
            seen = []
            for area, offset in [("none", None)] + picks:
                data = bytearray(original)
                if offset is not None:
                    data[base + offset] ^= 0x10 if (area, offset) == ("header", 4) else 0x5A
                changed = os.path.join(root, "changed.exe")
                with open(changed, "wb") as f:
                    f.write(data)
                shutil.rmtree(prefix.unix_path(INSTALL_DIR), ignore_errors=True)
                before = PrefixState.take(prefix)
                prefix.put_file(changed, r"C:\media\setup.exe")
                # A volume prompt is cancelled and the cancel confirmed.
                result = prefix.launch(r'"C:\media\setup.exe" /a', answers=["cancel", "yes"], timeout=180)
                files = installed_files(prefix)
                kind, code = outcome(result, files)
                seen.append((area, offset, kind, code))
                if kind != "installed" and (kind != "corrupt" or code in EARLY_CODES):
                    # The rollback's log of what it undid (the folder the
                    # folder step made) is the one file such a run leaves.
                    written = [p for p in PrefixState.take(prefix).changed_files_since(before)
                               if before.files.get(p) is None and not p.startswith("media")
                               and not os.path.basename(p).startswith("Vorlune Rollback ")]
                    assert [p for p in written if PrefixState.take(prefix).files[p] != "dir"] == [], \
                        (area, offset, kind, code, written)
                if area == "none":
                    assert kind == "installed", seen
                elif area == "settings":
                    # The check word covers the unpacked settings (E25, or E47
                    # when unpacking fails); a changed bit that the unpacker
                    # never reads (the padding of the last byte) changes nothing.
                    assert (kind == "corrupt" and code in (25, 47)) or kind == "installed", seen
                elif area == "data":
                    assert (kind, code) == ("corrupt", 55), seen
            print("\n".join("%-8s %5s  %-9s %s" % s for s in seen))


if __name__ == "__main__":
    harness.main_guard(test)
