"""A cancelled or failed installation gives the machine back as it was.

Each case starts from a prefix that holds another product's state (a file,
registry values of several types, a count in SharedDLLs) and version 1.0 of
our product, installed in full. Version 2.0 then replaces every file of 1.0
with new bytes, deletes one of them through a deletion rule, adds files in
new folders, a shortcut, a file type, registry values (one over the other
product's value, of another type) and a value of its uninstall record, and
raises the shared count. It is stopped:

- early: its first volume is missing and the prompt is cancelled, with only
  a few of its files written;
- in the middle: the same, with half of its files written;
- after the last file: Cancel is pressed in the progress window while it
  creates the shortcuts (outside automatic mode, so the final box shows);
- by a fatal error in the middle: its first volume is damaged;
- by its own death (its post-installation batch kills it), after which the
  next run of the setup, cancelled in its turn, first finishes the rollback
  through the journal's anchor, and leaves alone a journal that another
  program planted where the journals of the earlier format lay.

After each, every file under drive_c has its bytes and its time again and
the registry holds every value with its type (the temporary folder, where
the rollback log lies, left aside); no journal, no anchor and no kept copy
remain.
"""
import hashlib
import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from held_file import HeldFile  # noqa: E402
from prefix_state import _flat_registry, build_setup, inspect, write_text  # noqa: E402

INSTALL_DIR = r"C:\Roll Product"
SETUP_DIR = r"C:\media"
OTHER_FILE = r"C:\Other Product\keep.txt"
OTHER_KEY = r"HKEY_LOCAL_MACHINE\Software\Vorlune Other\Config"
SHARED_DLLS = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\SharedDLLs"
FILE_COUNT = 16
FILE_SIZE = 6000
CANCELLED_TEXT = "The installation of Roll Product was cancelled. Your computer is as it was before the installation."

PROJECT = """
[product]
name = "Roll Product"
publisher = "Vorlune Roll"
version = "%(version)s"

[folders]
install = "C:\\\\Roll Product"
shared = "C:\\\\Roll Shared"
start_menu = "Vorlune Roll"

[flags]
UninstallSupport = true
NoExistingInstallQuestion = true
NoGreetingPage = true
ShowFolderPage = false

[system]
phase_delay = %(delay)d

[volumes]
setup_max_size = %(setup_max)d
volume_max_size = 1073741824

[[files]]
source = "payload/app.cmd"

[[files]]
source = "payload/notes.txt"

[[files]]
source = "payload/docs/*"
base = "payload"

[[files]]
source = "shared/roll-shared.txt"
destination = "shared"
%(extra)s
"""

VERSION_2 = """
[[files]]
source = "payload/new/deeper/*"
base = "payload"

[[shortcuts]]
target = "%%InstallDir%%\\\\app.cmd"
name = "Roll Product"
start_menu = true

[[registry]]
path = "\\\\HKLM\\\\Software\\\\Vorlune Other\\\\Config\\\\Mode"
data = "taken by roll 2.0"

[[registry]]
path = "\\\\HKCU\\\\Software\\\\Vorlune Roll\\\\Settings\\\\Level"
type = "number"
data = 7

[[registry]]
path = "Channel"
data = "stable"

[[associations]]
extension = ".vrbk"
type_name = "VorluneRoll.Book"
description = "Roll book"
verb = "open"
command = '"%%InstallDir%%\\app.cmd" "%%1"'

[[deletions]]
pattern = "%%InstallDir%%\\\\notes.txt"
"""


def write_payload(root, version):
    rng = random.Random(version)
    files = {
        "payload/app.cmd": ("@echo roll %s\r\n" % version).encode("ascii"),
        "payload/notes.txt": ("notes of %s\r\n" % version).encode("ascii"),
        "shared/roll-shared.txt": b"shared by the roll products\r\n",
    }
    for i in range(FILE_COUNT):
        files["payload/docs/doc%02d.bin" % i] = bytes(rng.getrandbits(8) for _ in range(FILE_SIZE))
    if version == 2:
        for i in range(FILE_COUNT):
            files["payload/new/deeper/new%02d.bin" % i] = bytes(rng.getrandbits(8) for _ in range(FILE_SIZE))
    shutil.rmtree(os.path.join(root, "payload"), ignore_errors=True)
    stamp = 1500000000 + version * 1000000
    for rel, data in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (stamp, stamp))


def build(root, version, setup_max=1 << 30, delay=0, post_install=None):
    write_payload(root, version)
    project = os.path.join(root, "project.toml")
    extra = VERSION_2 if version == 2 else ""
    if post_install:
        extra += '\n[batches]\npost_install = "%s"\n' % post_install
    write_text(project, PROJECT % {"version": "%d.0" % version, "delay": delay, "setup_max": setup_max,
                                   "extra": extra})
    out = os.path.join(root, "out%d-%d%s" % (version, setup_max, "-batch" if post_install else ""))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    return build_setup(project, os.path.join(out, "setup.exe"))


def other_registry():
    return "\r\n".join([
        "Windows Registry Editor Version 5.00", "",
        "[%s]" % OTHER_KEY,
        '"Mode"=hex(2):' + ",".join("%02x" % b for b in "%TEMP%\\other\0".encode("utf-16-le")),
        '"Level"=dword:00000003',
        '"Blob"=hex:01,00,ff',
        "",
    ]) + "\r\n"


def prepare(prefix, setup_v1):
    reg_file = prefix.unix_path(r"C:\other.reg")
    with open(reg_file, "wb") as f:
        f.write(b"\xff\xfe" + other_registry().encode("utf-16-le"))
    result = prefix.run(prefix.reg32, ["import", r"C:\other.reg"], timeout=120)
    assert result.exit_code == 0, result.stderr
    os.remove(reg_file)
    other = prefix.unix_path(OTHER_FILE)
    os.makedirs(os.path.dirname(other), exist_ok=True)
    with open(other, "wb") as f:
        f.write(b"another product's file\r\n")
    prefix.put_file(setup_v1, SETUP_DIR + r"\v1\setup.exe")
    result = prefix.launch(SETUP_DIR + r"\v1\setup.exe /a", timeout=300)
    assert not result.timed_out, result
    assert os.path.exists(prefix.unix_path(INSTALL_DIR + r"\docs\doc00.bin")), "version 1.0 not installed"


def temporary(rel):
    return "\\temp\\" in ("\\" + rel.replace("/", "\\").lower() + "\\")


def file_state(prefix):
    """{path below drive_c: (sha1, mtime, writable)} of every file, and the
    folders; the temporary folders and the harness's own files left out."""
    state = {}
    for folder, dirs, names in os.walk(prefix.drive_c):
        for name in dirs + names:
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, prefix.drive_c)
            if temporary(rel) or rel.startswith("harness-boxes-"):
                continue
            if os.path.islink(full):
                state[rel] = "link " + os.readlink(full)
                continue
            if os.path.isdir(full):
                state[rel] = "dir"
                continue
            with open(full, "rb") as f:
                digest = hashlib.sha1(f.read()).hexdigest()
            st = os.lstat(full)
            state[rel] = (digest, int(st.st_mtime), bool(st.st_mode & 0o200))
    return state


def snapshot(prefix):
    return file_state(prefix), _flat_registry(prefix.registry())


def differences(before, after):
    out = []
    for path in sorted(set(before[0]) | set(after[0])):
        if before[0].get(path) != after[0].get(path):
            out.append("file %s: %r -> %r" % (path, before[0].get(path), after[0].get(path)))
    for entry in sorted(set(before[1]) | set(after[1]), key=str.lower):
        if before[1].get(entry, "<none>") != after[1].get(entry, "<none>"):
            out.append("reg %s: %r -> %r" % (entry, before[1].get(entry, "<none>"), after[1].get(entry, "<none>")))
    return out


def temp_files(prefix):
    found = []
    for folder, _, names in os.walk(prefix.drive_c):
        rel = os.path.relpath(folder, prefix.drive_c)
        if temporary(rel):
            found += [os.path.join(folder, n) for n in names]
    return found


def journals(prefix):
    """The journals in the temporary folders and, an administrator's, in the
    Windows folder."""
    windows = prefix.unix_path("C:\\windows")
    return [p for p in temp_files(prefix) if p.endswith(".jnl")] + \
        [os.path.join(windows, n) for n in os.listdir(windows) if n.endswith(".jnl")]


def anchors(prefix):
    return [e for e in _flat_registry(prefix.registry()) if "\\vorlune setup\\rollback|" in e.lower()]


def fnv1a(text):
    value = 2166136261
    for byte in text.encode("cp1252"):
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value


def plant_earlier_format_journal(prefix, uninstall_key):
    """A journal without header or anchor, at the place the earlier format
    kept the product's journal, listing another product's file as one the
    run made: acted on, the next run would delete it."""
    temp = [f for f, _, _ in os.walk(prefix.unix_path("C:\\users"))
            if os.path.basename(f).lower() == "temp"]
    assert temp, "no temporary folder"
    name = "Vorlune Rollback %s-%08X.jnl" % ("".join(c for c in uninstall_key if c.isalnum())[:40],
                                             fnv1a(uninstall_key))
    line = "file x" + OTHER_FILE.encode("cp1252").hex().upper() + "\r\n"
    planted = [os.path.join(folder, name) for folder in temp]
    for path in planted:
        with open(path, "wb") as f:
            f.write(line.encode("ascii"))
    return planted


def check_rolled_back(prefix, before, planted=()):
    after = snapshot(prefix)
    diff = differences(before, after)
    assert not diff, "\n".join(diff)
    leftovers = [p for p in journals(prefix) if p not in planted]
    assert not leftovers, leftovers
    assert not anchors(prefix), anchors(prefix)
    kept = [p for p in after[0] if os.path.basename(p).lower().startswith("~vrb")]
    assert not kept, kept
    logs = [p for p in temp_files(prefix) if os.path.basename(p).startswith("Vorlune Rollback") and p.endswith(".LOG")]
    assert len(logs) == 1, logs
    with open(logs[0], "rb") as f:
        log = f.read().decode("cp1252")
    assert "Installation cancelled; rolled back" in log, log
    assert "Restored file: " + INSTALL_DIR + r"\app.cmd" in log, log
    return log


def run_case(name, setup_v1, setup_v2, volume=None, command="", answers=(), cancel_on="", held=None,
             killed_first=None, uninstall_key=None):
    with harness.Prefix("rollback_" + name) as prefix:
        prepare(prefix, setup_v1)
        prefix.put_file(setup_v2, SETUP_DIR + r"\v2\setup.exe")
        if volume:
            prefix.put_file(volume, SETUP_DIR + r"\v2\setup2.ZOR")
        if killed_first:
            prefix.put_file(killed_first, SETUP_DIR + r"\killed\setup.exe")
        before = snapshot(prefix)
        if killed_first:
            # The process dies with everything but the log done: its journal
            # stays, and the next run of the setup rolls it back first.
            result = prefix.launch(SETUP_DIR + r"\killed\setup.exe /a", timeout=300)
            assert not result.timed_out, result
            # Wine's user is an administrator: the journal lies in the
            # Windows folder, its anchor in HKLM.
            found = journals(prefix)
            assert found and all(os.path.dirname(p) == prefix.unix_path("C:\\windows") for p in found), found
            assert anchors(prefix) and all(a.startswith("HKEY_LOCAL_MACHINE\\") for a in anchors(prefix)), \
                anchors(prefix)
            assert differences(before, snapshot(prefix)), "the killed run changed nothing"
        planted = plant_earlier_format_journal(prefix, uninstall_key) if uninstall_key else []
        # Another program holds `held` open without sharing: its write waits
        # (its name stays on the progress window's status line meanwhile) and
        # then is parked for the next restart.
        holder = HeldFile(prefix, held, timeout=300) if held else None
        running = prefix.start_launch(SETUP_DIR + r"\v2\setup.exe" + command, answers=answers, timeout=300,
                                      cancel_progress_on=cancel_on)
        result = holder.release_after(running) if holder else running.wait()
        assert not result.timed_out, result
        log = check_rolled_back(prefix, before, planted)
        for path in planted:
            assert os.path.exists(path), path
            assert "Left alone (a journal without anchor): " in log and os.path.basename(path) in log, log
        if killed_first:
            assert "Rolled back an earlier installation that did not finish" in log, log
        return result


def damaged(volume, root):
    """The volume with two bytes swapped in the middle of its data, one file
    length apart (a multiple of 4): the sums of the data area and of its one
    chunk stay as they were (bytes 4 apart weigh the same), the two files'
    own sums do not, which stops the extraction when it reaches the first."""
    copy = os.path.join(root, "damaged2.ZOR")
    with open(volume, "rb") as f:
        data = bytearray(f.read())
    at, apart = len(data) // 3, FILE_SIZE + 4
    while data[at] == data[at + apart]:
        at += 1
    data[at], data[at + apart] = data[at + apart], data[at]
    with open(copy, "wb") as f:
        f.write(data)
    return copy


def cancelled_box(result):
    return any(CANCELLED_TEXT in box["text"] for box in result.boxes)


def test():
    with tempfile.TemporaryDirectory() as root:
        setup_v1 = build(root, 1)
        whole = build(root, 2, delay=2500)
        data_size = inspect(whole)["DataSize"]
        split = build(root, 2, setup_max=data_size // 2)
        volume = os.path.join(os.path.dirname(split), "setup2.ZOR")
        assert os.path.exists(volume), os.listdir(os.path.dirname(split))

        # Cancel while a held file waits early on, and in the middle; then
        # after the last file, while the shortcuts are made. Each time the
        # cancel question is answered Yes and the final box closed.
        for name, held in (("early", r"\docs\doc01.bin"), ("middle", r"\docs\doc15.bin")):
            result = run_case(name, setup_v1, whole, answers=["yes", "ok"], cancel_on=os.path.basename(held),
                              held=INSTALL_DIR + held)
            assert cancelled_box(result), result.boxes
        result = run_case("after_last", setup_v1, whole, answers=["yes", "ok"], cancel_on="Creating shortcuts")
        assert cancelled_box(result), result.boxes
        # A run killed after its last step but one; the next run, itself
        # cancelled, first finishes the rollback of the killed one (no file
        # is held here: one held would stay as the killed run left it, its
        # copy kept for a later run).
        killed = build(root, 2, post_install="taskkill /f /im setup.exe")
        result = run_case("after_crash", setup_v1, whole, answers=["yes", "ok"], cancel_on="Creating shortcuts",
                          killed_first=killed, uninstall_key=inspect(whole).get("UninstallKey") or "Roll Product")
        assert cancelled_box(result), result.boxes
        # The corrupt-installer report in the middle of the files, then the
        # rollback (automatic mode: no final box).
        result = run_case("fatal", setup_v1, split, volume=damaged(volume, root), command=" /a", answers=["ok"])
        assert any("Error code" in box["text"] for box in result.boxes), result.boxes
        assert not cancelled_box(result), result.boxes


if __name__ == "__main__":
    harness.main_guard(test)
