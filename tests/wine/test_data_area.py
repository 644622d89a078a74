"""A setup whose data area is cut into many small chunks and split over the
setup and two volume files installs every file, in automatic mode, with its
bytes and its modification time. The first volume's place holds the second
volume at first (a wrong sequence word): it is refused with the "not the
right disk" prompt, and once the right file is put there, it is accepted."""
import calendar
import os
import random
import shutil
import sys
import tempfile
import time

os.environ["TZ"] = "UTC"  # Wine's local time, in which file times are set
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from prefix_state import build_setup, inspect, write_text  # noqa: E402

INSTALL_DIR = r"C:\DataArea"
SETUP_DIR = r"C:\media"
CHUNK = 4096
PROJECT = """
[product]
name = "Data Area Test"

[folders]
install = "C:\\\\DataArea"

[flags]
ShowProgressWindow = false

[data]
chunk_size = %d

[volumes]
setup_max_size = %d
volume_max_size = %d

[[files]]
source = "payload/**/*"

[[files]]
source = "stamped/fixed.txt"
time = 2021-03-04T05:06:07
"""
FIXED_TIME = calendar.timegm((2021, 3, 4, 5, 6, 7))
WRONG_DISK = "This is not the right disk.\r\n\r\nPlease insert disk 2 into drive C: and click OK."


def make_payload(root):
    """Files of every size class: empty, one byte, text that packs well,
    random bytes that do not, and files larger than several chunks."""
    rng = random.Random(20240501)
    contents = {
        "payload/empty.txt": b"",
        "payload/one.bin": b"\x7f",
        "payload/text/lorem.txt": b"".join(b"line %d of a text that packs well\r\n" % i for i in range(3000)),
        "payload/bin/random.bin": bytes(rng.getrandbits(8) for _ in range(90000)),
        "payload/bin/deep/er/small.dat": bytes(rng.getrandbits(8) for _ in range(CHUNK - 3)),
        "payload/bin/deep/er/exact.dat": bytes(rng.getrandbits(8) for _ in range(CHUNK)),
        "stamped/fixed.txt": b"a file with a time of its own\r\n",
    }
    stamp = 1600000000
    for rel, data in contents.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (stamp, stamp))
        stamp += 86400 + 61
    return contents


def expected_files(root, contents):
    """{path below the installation folder: (bytes, unix mtime)}."""
    out = {}
    for rel, data in contents.items():
        if rel.startswith("payload/"):
            out[rel[len("payload/"):]] = (data, int(os.stat(os.path.join(root, rel)).st_mtime))
        else:
            out[os.path.basename(rel)] = (data, FIXED_TIME)
    return out


def build(root, setup_max, volume_max):
    project = os.path.join(root, "project.toml")
    write_text(project, PROJECT % (CHUNK, setup_max, volume_max))
    out = os.path.join(root, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    setup = build_setup(project, os.path.join(out, "setup.exe"))
    return setup, sorted(n for n in os.listdir(out) if n != "setup.exe")


def check_installed(prefix, expected):
    root = prefix.unix_path(INSTALL_DIR)
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            if rel != "Install.LOG":
                found[rel] = os.path.join(folder, name)
    assert sorted(found) == sorted(expected), (sorted(found), sorted(expected))
    for rel, (data, mtime) in expected.items():
        with open(found[rel], "rb") as f:
            assert f.read() == data, rel
        assert int(os.stat(found[rel]).st_mtime) == mtime, (rel, os.stat(found[rel]).st_mtime, mtime)


def wait_for_box(running, box_log, timeout=120):
    deadline = time.time() + timeout
    while time.time() < deadline and running.popen.poll() is None:
        if os.path.exists(box_log) and os.path.getsize(box_log) > 0:
            return True
        time.sleep(0.05)
    return False


def test():
    with tempfile.TemporaryDirectory() as root:
        contents = make_payload(root)
        expected = expected_files(root, contents)
        # The first build shows how large the data area is; the second keeps
        # a quarter of it in the setup and splits the rest into two volumes.
        setup, _ = build(root, 1 << 30, 1 << 30)
        data_size = inspect(setup)["DataSize"]
        assert data_size > 8 * CHUNK, data_size
        in_setup = data_size // 4
        per_volume = (data_size - in_setup + 1) // 2 + 4
        setup, volumes = build(root, in_setup, per_volume)
        assert volumes == ["setup2.ZOR", "setup3.ZOR"], volumes
        header = inspect(setup)
        assert header["DataSize"] == data_size and header["FileCount"] == len(expected), header
        out = os.path.dirname(setup)
        with open(os.path.join(out, "setup2.ZOR"), "rb") as f:
            first_word = int.from_bytes(f.read(4), "little")
        with open(os.path.join(out, "setup3.ZOR"), "rb") as f:
            second_word = int.from_bytes(f.read(4), "little")
        assert (first_word, second_word) == (1, 2), (first_word, second_word)

        with harness.Prefix("data_area") as prefix:
            # Every volume in place: no question at all.
            for name in ["setup.exe"] + volumes:
                prefix.put_file(os.path.join(out, name), SETUP_DIR + "\\" + name)
            result = prefix.launch('"%s\\setup.exe" /a' % SETUP_DIR, timeout=300)
            assert not result.timed_out and result.exit_code == 1, result
            assert result.boxes == [], result.boxes
            check_installed(prefix, expected)

        with harness.Prefix("data_area_wrong_volume") as prefix:
            # Disk 3 where disk 2 belongs: its sequence word is refused and the
            # user asked again until the right disk is there.
            prefix.put_file(os.path.join(out, "setup.exe"), SETUP_DIR + r"\setup.exe")
            prefix.put_file(os.path.join(out, "setup3.ZOR"), SETUP_DIR + r"\setup2.ZOR")
            prefix.put_file(os.path.join(out, "setup3.ZOR"), SETUP_DIR + r"\setup3.ZOR")
            running = prefix.start_launch('"%s\\setup.exe" /a' % SETUP_DIR, timeout=300)
            assert wait_for_box(running, running.box_log), "no volume prompt"
            made = [os.path.join(d, n) for d, ds, ns in os.walk(prefix.unix_path(INSTALL_DIR)) for n in ds + ns]
            assert made == [], made
            # The prompt is answered OK until the right volume has arrived.
            staged = prefix.unix_path(SETUP_DIR + r"\staged.tmp")
            shutil.copyfile(os.path.join(out, "setup2.ZOR"), staged)
            os.rename(staged, prefix.unix_path(SETUP_DIR + r"\setup2.ZOR"))
            result = running.wait()
            assert not result.timed_out and result.exit_code == 1, result
            assert result.boxes, result
            for box in result.boxes:
                assert box["caption"] == "Next disk", box
                assert box["text"] == WRONG_DISK, box
                assert [b["id"] for b in box["buttons"]] == [1, 2], box
            check_installed(prefix, expected)


if __name__ == "__main__":
    harness.main_guard(test)
