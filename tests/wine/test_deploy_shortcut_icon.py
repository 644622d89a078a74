"""A shortcut's icon with folder variables is expanded before it is
resolved: `%InstallDir%\bin\app.exe` is read back from the link as the
installed program, not as a path inside the uninstall folder; a relative
icon is still taken in the uninstall folder, and a file's own shortcut
expands its icon the same way."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

INSTALL_DIR = r"C:\Icon Test"
DATA_DIR = INSTALL_DIR + r"\data"
LINKS = INSTALL_DIR + r"\links"
PROJECT = r"""
[product]
name = "Icon Test"

[folders]
install = 'C:\Icon Test'
data_subfolder = "data"

[flags]
UninstallSupport = true
ShowProgressWindow = false

[[shortcuts]]
target = '%InstallDir%\bin\app.exe'
name = "Expanded"
icon = '%InstallDir%\bin\app.exe'
folder = '%InstallDir%\links'

[[shortcuts]]
target = '%InstallDir%\bin\app.exe'
name = "System Icon"
icon = '%WinDir%\notepad.exe'
folder = '%InstallDir%\links'

[[shortcuts]]
target = '%InstallDir%\bin\app.exe'
name = "Relative"
icon = 'app.ico'
folder = '%InstallDir%\links'

[[files]]
source = "payload/bin/app.exe"
base = "payload"
shortcut = {{ name = "From File", desktop = true, icon = '%InstallDir%\bin\file.ico' }}
"""
FILES = {"payload/bin/app.exe": "not a program\r\n"}
APP = INSTALL_DIR + r"\bin\app.exe"


def test():
    with tempfile.TemporaryDirectory() as folder:
        setup_exe = projects.build(folder, PROJECT.format(), FILES)
        with harness.Prefix("shortcut_icon") as prefix:
            projects.install_silently(prefix, setup_exe)
            windows = prefix.run("cmd", ["/c", "echo", "%WINDIR%"], timeout=60).stdout.strip()
            desktop = projects.user_home(prefix) + r"\Desktop"
            want = {
                LINKS + r"\Expanded.LNK": APP,
                LINKS + r"\System Icon.LNK": windows + r"\notepad.exe",
                LINKS + r"\Relative.LNK": DATA_DIR + r"\app.ico",
                desktop + r"\From File.LNK": INSTALL_DIR + r"\bin\file.ico",
            }
            found = projects.read_links(prefix, list(want))
            for link, icon in want.items():
                got = found.get(link)
                assert got and got["ok"], (link, got, projects.listing(prefix, LINKS))
                assert got["icon"].lower() == icon.lower(), (link, got["icon"], icon)
                assert "%" not in got["icon"], got


if __name__ == "__main__":
    harness.main_guard(test)
