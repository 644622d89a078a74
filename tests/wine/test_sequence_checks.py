"""The checks before anything is installed, in automatic mode.

Excluded systems: the prefix's Wine reports its default version (6.1, a
workstation: Windows 7) or is made to report another one, and the product
excludes that version's bit (refused: the error box names the system,
nothing is installed) or every other bit (installed). Windows 10 reports
6.2 to a program that does not declare itself compatible, which is no
listed system and so has the "Other" bit. The error box of a refusal is shown in automatic mode
only with ErrorsInAutomaticMode; without it the refusal is silent.

Master product: missing, the language string 12 box names it and nothing is
installed; installed by its own setup first, the product installs, into the
master's folder when its folder is "<master>". A blank master name means
the product itself. Exit code 1 on every path."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

ERROR_CAPTION = "Error"
ALL_SYSTEMS = ["Other", "Win32s", "Windows95", "Windows98", "WindowsMe", "WindowsNT3", "WindowsNT4",
               "Windows2000", "WindowsXP", "WindowsServer2003", "WindowsVista", "WindowsServer2008", "Windows7"]


def all_but(name):
    return [n for n in ALL_SYSTEMS if n != name]


def toml_list(names):
    return "[" + ", ".join('"%s"' % n for n in names) + "]"


SYSTEM_PROJECT = """
[product]
name = "System Test"

[flags]
ErrorsInAutomaticMode = %(errors)s

[system]
excluded = %(excluded)s

[[files]]
source = "payload.txt"
"""
SYSTEM_DIR = projects.PROGRAM_FILES + r"\System Test"

SYSTEM_CASES = [
    # (Wine version or None for the prefix's default, excluded systems, box shown, refused, system name in the box)
    (None, ["Windows7"], True, True, "Windows 7"),
    (None, all_but("Windows7"), True, False, None),
    ("win10", ["Other"], True, True, None),
    ("win10", all_but("Other"), True, False, None),
    ("winxp", ["WindowsXP"], True, True, "Windows XP"),
    ("winxp", ["Windows2000", "WindowsServer2003"], True, False, None),
    ("vista", ["WindowsVista"], True, True, "Windows Vista"),
    ("win2008", ["WindowsServer2008"], True, True, None),
    # Silent in automatic mode without ErrorsInAutomaticMode.
    (None, ["Windows7"], False, True, None),
]

MASTER_PROJECT = """
[product]
name = "Master Suite"

[folders]
install = "C:\\\\Master Suite"

[flags]
UninstallSupport = true

[[files]]
source = "master.txt"
"""

ADDON_PROJECT = """
[product]
name = "Addon"
%(master)s

[folders]
install = "%(install)s"

[flags]
RequireMasterProduct = true
ErrorsInAutomaticMode = true
UninstallSupport = true

[[files]]
source = "payload.txt"
"""

MASTER_CASES = [
    # (master_product line, install folder key, master installed first, box text or None, files folder)
    ('master_product = "Master Suite"', "", False,
     "Addon needs Master Suite, which is not installed on this computer. Please install it first.", None),
    ('master_product = "Master Suite"', "", True, None, projects.PROGRAM_FILES + r"\Addon"),
    ('master_product = "Master Suite"', "<master>", True, None, r"C:\Master Suite"),
    ('master_product = "Master Suite"', "<MASTER>", True, None, r"C:\Master Suite"),
    # A blank name is the product itself, which is not installed yet.
    ("", "", True, "Addon needs Addon, which is not installed on this computer. Please install it first.", None),
]


def launch(prefix, setup):
    result = prefix.launch('"%s" /a' % setup, timeout=300)
    assert not result.timed_out, result
    assert result.exit_code == 1, result
    return result


def check_system_case(folder, index, version, excluded, errors, refused, system_name):
    case_folder = os.path.join(folder, "system%d" % index)
    os.makedirs(case_folder)
    setup_exe = projects.build(case_folder, SYSTEM_PROJECT % {"errors": "true" if errors else "false",
                                                              "excluded": toml_list(excluded)},
                               {"payload.txt": "payload"})
    where = (version, excluded, errors)
    with harness.Prefix("sequence_checks") as prefix:
        if version:
            projects.set_windows_version(prefix, version)
        result = launch(prefix, projects.put_setup(prefix, setup_exe))
        if refused and errors:
            assert len(result.boxes) == 1, (where, projects.dialog_summary(result))
            box = result.boxes[0]
            assert box["caption"] == ERROR_CAPTION, (where, box)
            assert box["text"].startswith("System Test cannot be installed on "), (where, box)
            assert box["text"].endswith("."), (where, box)
            if system_name:
                assert system_name in box["text"], (where, box)
        else:
            assert result.boxes == [], (where, projects.dialog_summary(result))
        installed = projects.read_text(prefix, SYSTEM_DIR + r"\payload.txt")
        if refused:
            assert installed is None and not projects.exists(prefix, SYSTEM_DIR), (where, "installed anyway")
        else:
            assert installed == "payload", (where, "not installed")


def check_master_case(master_exe, folder, index, master_line, install, master_first, box_text, files_dir):
    case_folder = os.path.join(folder, "addon%d" % index)
    os.makedirs(case_folder)
    addon_exe = projects.build(case_folder, ADDON_PROJECT % {"master": master_line, "install": install},
                               {"payload.txt": "addon"})
    where = (master_line, install, master_first)
    with harness.Prefix("sequence_checks") as prefix:
        if master_first:
            result = launch(prefix, projects.put_setup(prefix, master_exe, r"C:\download\master.exe"))
            assert result.boxes == [], (where, projects.dialog_summary(result))
            assert projects.read_text(prefix, r"C:\Master Suite\master.txt") == "master", where
        result = launch(prefix, projects.put_setup(prefix, addon_exe, r"C:\download\addon.exe"))
        if box_text:
            assert [(b["caption"], b["text"]) for b in result.boxes] == [(ERROR_CAPTION, box_text)], (
                where, projects.dialog_summary(result))
            assert projects.uninstall_record(prefix, "Addon") == {}, (where, "recorded anyway")
            assert not projects.exists(prefix, projects.PROGRAM_FILES + r"\Addon"), (where, "folder made")
        else:
            assert result.boxes == [], (where, projects.dialog_summary(result))
            assert projects.read_text(prefix, files_dir + r"\payload.txt") == "addon", (
                where, projects.listing(prefix, files_dir))
            record = projects.uninstall_record(prefix, "Addon")
            assert record.get("InstallLocation", "").lower() == files_dir.lower(), (where, record)
            # The master's own files stay where they were.
            assert projects.read_text(prefix, r"C:\Master Suite\master.txt") == "master", where


def test():
    with tempfile.TemporaryDirectory() as folder:
        for index, case in enumerate(SYSTEM_CASES):
            check_system_case(folder, index, *case)
        master_folder = os.path.join(folder, "master")
        os.makedirs(master_folder)
        master_exe = projects.build(master_folder, MASTER_PROJECT, {"master.txt": "master"})
        for index, case in enumerate(MASTER_CASES):
            check_master_case(master_exe, folder, index, *case)


if __name__ == "__main__":
    harness.main_guard(test)
