"""The demo product installed in automatic mode and uninstalled with the
command its uninstall record gives: afterwards the prefix's files under C:
and its registry are as before the installation, and Wine's own list of
installed programs no longer shows it.

A second round holds one installed file open while uninstalling: the file
stays and is named in the problem box, the record and Uninstall.DAT stay,
and a later run, after the file is released, finishes and deletes the record."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from held_file import HeldFile  # noqa: E402
from prefix_state import PrefixState, build_setup  # noqa: E402

PRODUCT = "Vorlune Demo"
RECORD = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall" + "\\" + PRODUCT
INSTALL_DIR = r"C:\Program Files\Vorlune Demo"
HELD_FILE = INSTALL_DIR + r"\docs\manual.txt"
DATA_FILE = INSTALL_DIR + r"\uninstall\Uninstall.DAT"
PROBLEM_CAPTION = "Vorlune Demo Setup"  # language string 20 of the demo's English table


def listed_programs(prefix):
    result = prefix.run("uninstaller", ["--list"], timeout=120)
    return [line.split("|||")[-1].strip() for line in result.stdout.splitlines() if "|||" in line]


def install(prefix, setup):
    result = prefix.launch('"%s" /a' % setup, timeout=300)
    assert not result.timed_out and result.exit_code == 1, result
    assert result.boxes == [], result.boxes
    registry = prefix.registry()
    command = registry.value(RECORD, "UninstallString")
    quiet = registry.value(RECORD, "QuietUninstallString")
    assert command and command.endswith(' /u:"%s"' % PRODUCT), command
    # The automatic form is the recorded command with /a before the switch.
    assert quiet == command.replace(' /u:"', ' /a /u:"', 1), (command, quiet)
    assert PRODUCT in listed_programs(prefix)
    return command, quiet


def show(lines):
    return "\n".join(["residue (%d):" % len(lines)] + ["    " + line for line in lines])


def round_trip(prefix, setup):
    before = PrefixState.take(prefix)
    _, quiet = install(prefix, setup)
    installed = PrefixState.take(prefix).changes_since(before)
    assert any(INSTALL_DIR[3:].replace("\\", "/") in line for line in installed), installed

    result = prefix.launch(quiet, timeout=300)
    assert not result.timed_out and result.exit_code == 1, result
    assert result.boxes == [], result.boxes
    residue = PrefixState.take(prefix).changes_since(before)
    assert residue == [], show(residue)
    assert PRODUCT not in listed_programs(prefix)


def held_file_uninstall(prefix, setup):
    before = PrefixState.take(prefix)
    command, quiet = install(prefix, setup)

    held = HeldFile(prefix, HELD_FILE)
    # Interactive: the confirmation is answered Yes, the problem box OK.
    result = held.release_after(prefix.start_launch(command, answers=["yes", "ok"], timeout=300))
    assert not result.timed_out and result.exit_code == 1, result
    problems = [b for b in result.boxes if b["caption"] == PROBLEM_CAPTION and HELD_FILE in b["text"]]
    assert len(problems) == 1, result.boxes
    assert os.path.isfile(prefix.unix_path(HELD_FILE))
    registry = prefix.registry()
    assert registry.has_key(RECORD), "the record went although a file stayed"
    with open(prefix.unix_path(DATA_FILE), "rb") as f:
        entries = [e for e in f.read().decode("cp1252").split("\r\n\r\n[Strings]")[0].split("\r\n") if e]
    # Only the file that stayed is listed again (with the folders that hold it).
    assert [e for e in entries if not e.startswith("~")] == [HELD_FILE], entries
    assert PRODUCT in listed_programs(prefix)

    result = prefix.launch(quiet, timeout=300)
    assert not result.timed_out and result.exit_code == 1, result
    assert result.boxes == [], result.boxes
    residue = PrefixState.take(prefix).changes_since(before)
    assert residue == [], show(residue)
    assert PRODUCT not in listed_programs(prefix)


def test():
    with tempfile.TemporaryDirectory() as folder:
        setup_file = build_setup(os.path.join(harness.SOURCE_DIR, "examples", "demo", "project.toml"),
                                 os.path.join(folder, "setup.exe"))
        with harness.Prefix("uninstall_roundtrip") as prefix:
            setup = prefix.put_file(setup_file, r"C:\download\setup.exe")
            round_trip(prefix, setup)
            held_file_uninstall(prefix, setup)


if __name__ == "__main__":
    harness.main_guard(test)
