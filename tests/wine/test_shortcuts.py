"""Shortcuts of a product installed for the current user and for all users:
each link exists in Wine's folder for its place (the user's or the common
Desktop, Start Menu\\Programs and StartUp, a folder of the author's, the
product's start-menu folder for the uninstaller link), and the shell link
object reads back the target, arguments, working folder and icon that the
record asked for - including the "~" + quoted target form, a working folder
that does not exist (the installation folder instead), a relative icon
(taken in the data folder) and a file's own shortcut."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

PRODUCT = "Link Test"
INSTALL_DIR = r"C:\Link Test"
DATA_DIR = INSTALL_DIR + r"\data"
START_MENU = "Vendor\\Link Test"  # the product's folder below Start Menu\Programs
PROJECT = r"""
[product]
name = "Link Test"

[folders]
install = 'C:\Link Test'
data_subfolder = "data"
start_menu = 'Vendor\Link Test'

[uninstall]
uninstaller_name = "uninstall.exe"

[system]
shortcuts_for = "{mode}"

[flags]
UninstallSupport = true
UninstallerStartMenuLink = true
ShowProgressWindow = false

[[shortcuts]]
target = '%InstallDir%\app.exe'
name = 'Tools\App Tool'
arguments = '-x "a b" %InstallDir%'
working_folder = ' "%InstallDir%\work" '
icon = 'app.ico'
desktop = true
start_menu = true
startup = true
folder = '%InstallDir%\links'

[[shortcuts]]
target = 'C:\never\used.exe'
name = "Runner"
arguments = '~"%InstallDir%\run.exe"   -y'
working_folder = 'C:\does not exist'
desktop = true

[[files]]
source = "payload/app.exe"
shortcut = {{ name = "From File", desktop = true, start_menu = true, arguments = "--file" }}

[[files]]
source = "payload/run.exe"

[[files]]
source = "payload/work/keep.txt"
base = "payload"
"""
FILES = {"payload/app.exe": "not a program\r\n", "payload/run.exe": "not one either\r\n",
         "payload/work/keep.txt": "makes the working folder\r\n"}

APP = INSTALL_DIR + r"\app.exe"
APP_TOOL = {"target": APP, "arguments": '-x "a b" ' + INSTALL_DIR, "working_folder": INSTALL_DIR + r"\work",
            "icon": DATA_DIR + r"\app.ico"}
RUNNER = {"target": INSTALL_DIR + r"\run.exe", "arguments": "-y", "working_folder": INSTALL_DIR,
          "icon": INSTALL_DIR + r"\run.exe"}
FROM_FILE = {"target": APP, "arguments": "--file", "working_folder": INSTALL_DIR, "icon": APP}
UNINSTALLER = {"target": DATA_DIR + r"\uninstall.exe", "arguments": '/u:"%s"' % PRODUCT, "working_folder": "",
               "icon": DATA_DIR + r"\uninstall.exe"}


def wine_folders(prefix, all_users):
    """Where Wine keeps the desktop and the start menu's programs."""
    if all_users:
        return r"C:\users\Public\Desktop", r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs"
    home = projects.user_home(prefix)
    return home + r"\Desktop", home + r"\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"


def expected_links(prefix, all_users):
    desktop, programs = wine_folders(prefix, all_users)
    menu = programs + "\\" + START_MENU
    return {
        desktop + r"\Tools\App Tool.LNK": APP_TOOL,
        menu + r"\Tools\App Tool.LNK": APP_TOOL,
        programs + r"\StartUp\Tools\App Tool.LNK": APP_TOOL,
        INSTALL_DIR + r"\links\Tools\App Tool.LNK": APP_TOOL,
        desktop + r"\Runner.LNK": RUNNER,
        desktop + r"\From File.LNK": FROM_FILE,
        menu + r"\From File.LNK": FROM_FILE,
        menu + r"\Uninstall Link Test.LNK": UNINSTALLER,
    }


def same_path(a, b):
    return a.lower().rstrip("\\") == b.lower().rstrip("\\")


def check_mode(setup_exe, mode):
    all_users = mode == "all-users"
    with harness.Prefix("shortcuts") as prefix:
        setup = projects.put_setup(prefix, setup_exe)
        result = prefix.launch('"%s" /a' % setup, timeout=300)
        assert not result.timed_out and result.exit_code == 1, (mode, result)
        assert result.boxes == [], (mode, projects.dialog_summary(result))

        expected = expected_links(prefix, all_users)
        desktop, programs = wine_folders(prefix, all_users)
        other_desktop, other_programs = wine_folders(prefix, not all_users)
        for folder in (desktop, programs):
            assert projects.listing(prefix, folder), (mode, folder, "has no links")
        for folder in (other_desktop, other_programs + "\\Vendor"):
            assert not projects.listing(prefix, folder), (mode, "links in the other mode's folder",
                                                         projects.listing(prefix, folder))
        missing = [link for link in expected if not projects.exists(prefix, link)]
        assert missing == [], (mode, missing, projects.listing(prefix, desktop), projects.listing(prefix, programs))

        found = projects.read_links(prefix, list(expected))
        for link, want in expected.items():
            got = found.get(link)
            assert got and got["ok"], (mode, link, got)
            for field, value in want.items():
                assert same_path(got[field], value) if field != "arguments" else got[field] == value, \
                    (mode, link, field, got[field], value)
            assert got["icon_index"] == 0, (mode, link, got)

        # Every link is recorded for removal, and so is the subfolder that a
        # name with a backslash made (a "~" line).
        data = projects.read_text(prefix, DATA_DIR + r"\Uninstall.DAT")
        entries = {line.lower() for line in data.split("\r\n\r\n[Strings]")[0].split("\r\n")}
        for link in expected:
            assert link.lower() in entries, (mode, link, sorted(entries))
            if "\\Tools\\" in link:
                assert "~" + link.lower().rsplit("\\", 1)[0] in entries, (mode, link, sorted(entries))


def test():
    with tempfile.TemporaryDirectory() as folder:
        for mode in ("current-user", "all-users"):
            sub = os.path.join(folder, mode)
            os.makedirs(sub)
            setup_exe = projects.build(sub, PROJECT.format(mode=mode), FILES)
            check_mode(setup_exe, mode)


if __name__ == "__main__":
    harness.main_guard(test)
