# -*- coding: utf-8 -*-
"""Products named with letters beyond ASCII ("Café Übersicht", "Müller &
Söhne"; ANSI 1252, which the command processor reads as OEM 437) install
into a folder of their name, with a start-menu folder, links, a product
registry key and registry values of that name, and leave nothing behind
when removed with the record's QuietUninstallString: no file, no folder
(the uninstaller and its folder go through the self-deletion batch), no
registry key or value. On a 32-bit prefix and on a 64-bit one."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402
from prefix_state import PrefixState  # noqa: E402

NAMES = ("Caf\u00e9 \u00dcbersicht", "M\u00fcller & S\u00f6hne")
PROJECT = """
[product]
name = "{name}"
publisher = "Vorlune Tests"
registry_key = 'Vorlune Tests\\{name}'

[folders]
data_subfolder = "uninstall"

[flags]
UninstallSupport = true
UninstallerStartMenuLink = true
UninstallerDesktopLink = true
ShowProgressWindow = false
ErrorsInAutomaticMode = true

[[registry]]
path = 'HKCU\\Software\\Vorlune Tests\\{name}\\Path'
type = "expand"
data = '%InstallDir%'

[[shortcuts]]
target = '%InstallDir%\\{name}.txt'
name = "{name}"
desktop = true
start_menu = true

[[files]]
source = "payload/*"
"""


def show(lines):
    return "\n".join(["residue (%d):" % len(lines)] + ["    " + line for line in lines])


def round_trip(prefix, setup_exe, name):
    setup = projects.put_setup(prefix, setup_exe)
    before = PrefixState.take(prefix)
    result = prefix.launch('"%s" /a' % setup, timeout=300)
    assert not result.timed_out and result.boxes == [], (prefix.arch, name, projects.dialog_summary(result))
    # A 32-bit program's record, on a 64-bit prefix below Wow6432Node.
    key = prefix.wow_key(projects.UNINSTALL_KEY + "\\" + name)
    record = {n: v.value for n, v in prefix.registry().values(key).items()}
    folder = record.get("InstallLocation", "")
    assert folder == prefix.program_files + "\\" + name, (prefix.arch, name, folder)
    assert projects.read_text(prefix, folder + "\\" + name + ".txt") == name, (name, projects.listing(prefix, folder))
    changes = PrefixState.take(prefix).changes_since(before)
    assert any(name in line for line in changes if line.startswith("+file")), (name, changes)

    result = prefix.launch(record["QuietUninstallString"], timeout=300)
    assert not result.timed_out and result.boxes == [], (prefix.arch, name, projects.dialog_summary(result))
    prefix.wait_idle()  # the self-deletion batch runs after the uninstaller
    residue = PrefixState.take(prefix).changes_since(before)
    assert residue == [], (prefix.arch, name, show(residue))


def test():
    with tempfile.TemporaryDirectory() as work:
        setups = {}
        for index, name in enumerate(NAMES):
            folder = os.path.join(work, "p%d" % index)
            os.makedirs(folder)
            setups[name] = projects.build(folder, PROJECT.format(name=name), {"payload/%s.txt" % name: name})
        for arch in ("win32", "win64"):
            with harness.Prefix("non_ascii_" + arch, arch=arch) as prefix:
                code_pages = r"HKLM\System\CurrentControlSet\Control\Nls\CodePage"
                registry = prefix.registry()
                assert (registry.value(code_pages, "ACP"), registry.value(code_pages, "OEMCP")) == ("1252", "437")
                for name in NAMES:
                    round_trip(prefix, setups[name], name)


if __name__ == "__main__":
    harness.main_guard(test)
