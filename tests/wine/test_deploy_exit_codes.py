"""Exit codes of the installer and its uninstaller, as a deployment tool
reads them through the launcher.

Without the project's choice (exit_codes = "legacy", the default) every
run ends with 1: an installation, a cancelled greeting page, an
uninstallation. With exit_codes = "standard": 0 for an installation and an
uninstallation that went through, 1602 for a cancelled page, 1603 for a
refused system and for an uninstallation that could not remove a file in
use, 3010 for an uninstallation whose restart the user declined. The
uninstaller takes the choice from the flags of the uninstall record."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402
from held_file import HeldFile  # noqa: E402

PRODUCT = "Exit Test"
INSTALL_DIR = r"C:\Exit Test"
HELD_FILE = INSTALL_DIR + r"\a.txt"
CANCEL = 1003  # the pages' Cancel button
PROJECT = r"""
[product]
name = "Exit Test"

[folders]
install = 'C:\Exit Test'

[flags]
UninstallSupport = true
ShowProgressWindow = false
{flags}

[system]
exit_codes = "{codes}"
{system}

[[files]]
source = "payload/a.txt"
"""
FILES = {"payload/a.txt": "payload\r\n"}
ALL_SYSTEMS = '["Other", "Win32s", "Windows95", "Windows98", "WindowsMe", "WindowsNT3", "WindowsNT4", ' \
              '"Windows2000", "WindowsXP", "WindowsServer2003", "WindowsVista", "WindowsServer2008", "Windows7"]'


def build(folder, name, codes, flags="", system=""):
    sub = os.path.join(folder, name)
    os.makedirs(sub)
    return projects.build(sub, PROJECT.format(codes=codes, flags=flags, system=system), FILES)


def launch(prefix, command, answers=()):
    result = prefix.launch(command, answers=answers, timeout=300)
    assert not result.timed_out, (command, result)
    return result


def install(prefix, setup_exe):
    return projects.install_silently(prefix, setup_exe).exit_code


def record(prefix):
    return projects.uninstall_record(prefix, PRODUCT)


def cancelled_greeting(setup_exe):
    with harness.Prefix("exit_codes_cancel") as prefix:
        setup = projects.put_setup(prefix, setup_exe)
        result = launch(prefix, '"%s"' % setup, answers=[CANCEL])
        assert [b["caption"] for b in result.boxes][:1] and not record(prefix), result
        return result.exit_code


def install_and_remove(setup_exe):
    with harness.Prefix("exit_codes_roundtrip") as prefix:
        installed = install(prefix, setup_exe)
        values = record(prefix)
        # The choice reaches the uninstaller in the record's flag words.
        standard = bool((int(values["ProductFlags"]) >> 32) & 0x20000000)
        quiet = values["QuietUninstallString"]
        result = launch(prefix, quiet)
        assert result.boxes == [], projects.dialog_summary(result)
        assert not record(prefix) and not projects.exists(prefix, HELD_FILE), result
        return standard, installed, result.exit_code


def remove_with_file_in_use(setup_exe):
    with harness.Prefix("exit_codes_held") as prefix:
        assert install(prefix, setup_exe) == 0
        # Read before the holder starts: reading the registry waits until
        # every program of the prefix has ended.
        quiet = record(prefix)["QuietUninstallString"]
        held = HeldFile(prefix, HELD_FILE)
        result = held.release_after(prefix.start_launch(quiet, timeout=300))
        assert not result.timed_out and result.boxes == [], result
        assert record(prefix), ("the record stays after a failed removal", result, projects.listing(prefix, INSTALL_DIR))
        return result.exit_code


def refused_system(setup_exe):
    with harness.Prefix("exit_codes_refused") as prefix:
        code = install(prefix, setup_exe)
        assert not record(prefix) and not projects.exists(prefix, HELD_FILE)
        return code


def declined_restart(setup_exe):
    with harness.Prefix("exit_codes_restart") as prefix:
        assert install(prefix, setup_exe) == 0
        # Interactive: the confirmation Yes, the completion notice OK, the
        # restart question No.
        result = launch(prefix, record(prefix)["UninstallString"], answers=["yes", "ok", "no"])
        assert len(result.boxes) == 3, projects.dialog_summary(result)
        assert not record(prefix), result
        return result.exit_code


def test():
    with tempfile.TemporaryDirectory() as folder:
        legacy = build(folder, "legacy", "legacy")
        standard = build(folder, "standard", "standard")
        refused = build(folder, "refused", "standard", system="excluded = " + ALL_SYSTEMS)
        restart = build(folder, "restart", "standard", flags="RestartAfterUninstall = true")

        got = {
            "legacy install, remove": install_and_remove(legacy),
            "legacy cancel": cancelled_greeting(legacy),
            "standard install, remove": install_and_remove(standard),
            "standard cancel": cancelled_greeting(standard),
            "standard file in use": remove_with_file_in_use(standard),
            "standard refused system": refused_system(refused),
            "standard declined restart": declined_restart(restart),
        }
        want = {
            "legacy install, remove": (False, 1, 1),
            "legacy cancel": 1,
            "standard install, remove": (True, 0, 0),
            "standard cancel": 1602,
            "standard file in use": 1603,
            "standard refused system": 1603,
            "standard declined restart": 3010,
        }
        assert got == want, "\n".join("%s: got %r, want %r" % (k, got[k], want[k]) for k in want if got[k] != want[k])


if __name__ == "__main__":
    harness.main_guard(test)
