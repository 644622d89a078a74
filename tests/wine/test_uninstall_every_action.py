"""A product that uses every installation action, installed in automatic
mode and uninstalled with the command of its uninstall record: afterwards
the files under C: and the registry are as before the installation, except
what the settings keep on purpose, and the file types that existed before
are as they were.

A second round installs the product twice (the second time over the first
installation), uninstalls it, and checks that the shared-file counts are
back where they started; then a partner product shares one file with it,
and that file keeps the partner's count when the first product goes.

Both rounds run in a 32-bit prefix and in a 64-bit one, where the 32-bit
stub's folders are under Program Files (x86) and its machine keys under
Wow6432Node.
"""
import getpass
import os
import re
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import font_fixture  # noqa: E402
import harness  # noqa: E402
import projects  # noqa: E402
from prefix_state import PrefixState  # noqa: E402

UNINSTALL_KEY = projects.UNINSTALL_KEY
SHARED_DLLS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs"
FONTS_KEY = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts"

PRODUCT = "Vorlune Every Action"
SYSTEM_DIR = r"C:\windows\system32"
FONT_FILE = "VorluneEvery.ttf"
FONT_FAMILY = "Vorlune Every Sans"
FONT_TITLE = FONT_FAMILY + " (TrueType)"

PARTNER = "Vorlune Every Partner"

SYSTEM_FILE = SYSTEM_DIR + r"\vorlune_every_sys.dll"  # system folder: always stays
COM_SERVER = SYSTEM_DIR + r"\vorlune_every_com.dll"
TYPE_LIBRARY = SYSTEM_DIR + r"\vorlune_every.tlb"
# Wine names the profile folder after the Unix user.
OWN_FOLDER_FILE = (r"C:\users\%s\AppData\Roaming\Vorlune Every Action\Data\elsewhere.txt" %
                   getpass.getuser())
COM_KEY = r"HKLM\Software\Vorlune Tests\ComServer"     # written by the fixture's DllRegisterServer
TYPE_LIBRARY_KEY = r"HKCR\TypeLib\{7A1E3C52-4B9D-4E2A-9C61-3F0D2B8E5A17}\1.2"

# A file type that exists before the installation: .vrtx and .vrty name it.
EXISTING_TYPE = "VorluneTest.Existing"
EXISTING_CLASSES = r"""REGEDIT4

[HKEY_CLASSES_ROOT\.vrtx]
@="VorluneTest.Existing"

[HKEY_CLASSES_ROOT\.vrty]
@="VorluneTest.Existing"

[HKEY_CLASSES_ROOT\VorluneTest.Existing]
@="Existing test document"

[HKEY_CLASSES_ROOT\VorluneTest.Existing\DefaultIcon]
@="C:\\windows\\notepad.exe,1"

[HKEY_CLASSES_ROOT\VorluneTest.Existing\shell]
@="view"

[HKEY_CLASSES_ROOT\VorluneTest.Existing\shell\view\command]
@="notepad.exe /p \"%1\""

[HKEY_CLASSES_ROOT\VorluneTest.Existing\shell\open]
@="&Open"

[HKEY_CLASSES_ROOT\VorluneTest.Existing\shell\open\command]
@="notepad.exe \"%1\""

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\SharedDLLs]
"{counted}"=dword:00000001
"""


class Layout:
    """The product's folders as the 32-bit stub sees them in a prefix (in a
    64-bit one, Program Files is "Program Files (x86)")."""

    def __init__(self, prefix):
        self.install_dir = prefix.program_files + r"\Vorlune Every Action"
        self.data_dir = self.install_dir + r"\uninstall"
        shared_dir = prefix.program_files + r"\Common Files\Vorlune Shared"
        # Shared files and what the uninstaller does with each of them.
        self.shared_own = shared_dir + r"\own.txt"          # no marker: goes with its last count
        self.shared_kept = shared_dir + r"\kept.txt"        # marked shared: always stays
        self.shared_counted = shared_dir + r"\counted.txt"  # another product counts it already
        self.kind3_file = self.install_dir + r"\kind3\kind3.txt"
        self.counted_files = (self.shared_own, self.shared_kept, self.shared_counted, SYSTEM_FILE, COM_SERVER,
                              TYPE_LIBRARY)
        # What the settings keep on purpose: a file marked shared, one
        # another product still counts, a system-folder file (always kept
        # once counted), Install.LOG (KeepInstallLog), files of the
        # destination kinds that place a file in a folder of its own (2 and
        # 3: written without checks and never recorded for removal) and the
        # output of the second uninstall batch.
        self.kept_on_purpose = [
            pattern for path in (self.shared_kept, self.shared_counted, prefix.wow_path(SYSTEM_FILE),
                                 self.data_dir + r"\Install.LOG", OWN_FOLDER_FILE, self.kind3_file,
                                 r"C:\vorlune-batch2.txt")
            for pattern in kept_on_purpose(path)]


# The boot drive's autoexec.bat of an NT system: present, with a line of its own.
AUTOEXEC = "REM kept by the test\r\n"

PROJECT = r"""
[product]
name = "Vorlune Every Action"
description = "a product that uses every action"
publisher = "Vorlune QA"
version = "2.5"
registry_key = "Vorlune QA\\Every Action"

[folders]
install = "Vorlune Every Action"
shared = "Vorlune Shared"
data_subfolder = "uninstall"
install_dir_value = "\\HKLM\\Software\\Vorlune QA\\Every Action\\Folder"

[flags]
UninstallSupport = true
AutomaticUninstall = true
UninstallerStartMenuLink = true
UninstallerDesktopLink = true
UninstallerDataFolderLink = true
LogStartMenuLink = true
AlwaysWriteLog = true
DetailedLog = true
KeepInstallLog = true
AddToPath = true
SaveBackgroundPicture = true
SaveReadmeFiles = true
SaveLicenseFiles = true
HidePreInstallBatch = true
HidePostInstallBatch = true
HideExitBatch = true
HideUninstallBatch1 = true
HideUninstallBatch2 = true

[window]
title = "Every Action"
top_color = "#203040"
bottom_color = "#405060"
picture = "background.bmp"

[pages]
license_texts = ["License of the every-action product."]
readme_texts = ["Read me: the every-action product."]

[batches]
pre_install = 'echo pre>"%InstallDir%\pre.txt"'
post_install = 'echo post>"%InstallDir%\post.txt"'
exit = 'echo exit>"%InstallDir%\exit.txt"'
uninstall_first = '''
del "%InstallDir%\pre.txt"
del "%InstallDir%\post.txt"
del "%InstallDir%\exit.txt"
echo first>C:\vorlune-batch1.txt
'''
uninstall_second = '''
type C:\vorlune-batch1.txt>C:\vorlune-batch2.txt
del C:\vorlune-batch1.txt
'''

[uninstall]
uninstaller_name = "Uninstall.exe"

[[files]]
source = "payload/app.cmd"
shortcut = { name = "Every App", desktop = true, start_menu = true }

[[files]]
source = "payload/docs/**/*"
base = "payload"

[[files]]
source = "payload/startup.cmd"
destination = "install-with-shortcut"
shortcut = { name = "Every Startup" }

[[files]]
source = "payload/notes.txt"
destination = "data"

[[files]]
source = "payload/elsewhere.txt"
destination = "folder"
folder = "%AppDataDir%\\Vorlune Every Action\\Data"

[[files]]
source = "payload/kind3.txt"
kind = 3
folder = "%InstallDir%\\kind3"

[[files]]
source = "shared/own.txt"
destination = "shared"

[[files]]
source = "shared/kept.txt"
destination = "shared"
shared = true

[[files]]
source = "shared/counted.txt"
destination = "shared"

[[files]]
source = "system/vorlune_every_sys.dll"
destination = "system"

[[files]]
source = "system/vorlune_every_com.dll"
destination = "system-com-server"

[[files]]
source = "system/vorlune_every.tlb"
destination = "system-type-library"

[[files]]
source = "system/versioned.dll"
destination = "install-versioned"

[[files]]
source = "fonts/VorluneEvery.ttf"
destination = "fonts"
font_name = "Vorlune Every Sans (TrueType)"

[[shortcuts]]
target = "%InstallDir%\\docs\\manual.txt"
name = "Every Tools\\Manual"
desktop = true
start_menu = true
startup = true
folder = "%AppDataDir%\\Vorlune Every Links"

[[registry]]
path = "Comments"
data = "uses every action"

[[registry]]
path = "\\HKLM\\Software\\Vorlune QA\\Every Action\\Settings\\Folder"
type = "expand"
data = "%InstallDir%"

[[registry]]
path = "\\HKCU\\Software\\Vorlune QA\\Every Action\\Count"
type = "number"
data = 7

[[associations]]
extension = ".vrtx"
type_name = "!VorluneEvery.Document"
description = "Every action document"
verb = "open"
label = "&Open with Every Action"
command = "\"%InstallDir%\\app.cmd\" \"%1\""
icon = "%InstallDir%\\app.cmd,0"
default_verb = true

[[associations]]
extension = ".vrty"
type_name = "VorluneEvery.Taken"
description = "Taken over by every action"
verb = "edit"
label = "&Edit"
command = "\"%InstallDir%\\app.cmd\" /e \"%1\""

[[associations]]
extension = "vrtz"
type_name = "VorluneEvery.New"
description = "New every-action type"
verb = "open"
label = "&Open"
command = "\"%InstallDir%\\app.cmd\" \"%1\""
default_verb = true

[[firewall]]
port = 47811
name = "Every Action port"
protocol = "both"
"""

# The partner: all-users shortcuts in a desktop folder of its own, and one
# file in the shared folder that the first product installs too.
PARTNER_PROJECT = r'''
[product]
name = "Vorlune Every Partner"
publisher = "Vorlune QA"
version = "1.0"

[folders]
install = "Vorlune Every Partner"
shared = "Vorlune Shared"
desktop_folder = "Every Partner"
desktop_folder_icon = "partner.ico"

[system]
shortcuts_for = "all-users"

[flags]
UninstallSupport = true
UninstallerStartMenuLink = true

[uninstall]
uninstaller_name = "Remove Partner.exe"

[[files]]
source = "partner/tool.cmd"
shortcut = { name = "Partner Tool", desktop = true, start_menu = true }

[[files]]
source = "shared/own.txt"
destination = "shared"
'''


def bmp(width, height, colour):
    """A 24-bit bottom-up BMP file of one colour."""
    row = bytes(colour) * width
    row += b"\0" * (-len(row) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def icon():
    """A 16x16 icon with one 32-bit image."""
    image = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 32, 0, 0, 0, 0, 0, 0) + b"\x80\x40\x20\xff" * 256 + b"\0" * 64
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(image), 22) + image


def fixture(name):
    return harness.win_build_file("fixtures", name)


def project_files():
    with open(fixture("com_server.dll"), "rb") as f:
        com_server = f.read()
    with open(fixture("ver_plain.dll"), "rb") as f:
        system_file = f.read()
    with open(fixture("ver_two.dll"), "rb") as f:
        versioned = f.read()
    with open(fixture("test_library.tlb"), "rb") as f:
        type_library = f.read()
    return {
        "payload/app.cmd": "@echo every action %*\r\n",
        "payload/docs/manual.txt": "The manual.\r\n",
        "payload/docs/deep/more.txt": "More.\r\n",
        "payload/startup.cmd": "@echo started\r\n",
        "payload/notes.txt": "Notes in the data folder.\r\n",
        "payload/elsewhere.txt": "In a folder of its own.\r\n",
        "payload/kind3.txt": "Kind three.\r\n",
        "shared/own.txt": "own\r\n",
        "shared/kept.txt": "kept\r\n",
        "shared/counted.txt": "counted\r\n",
        "system/vorlune_every_sys.dll": system_file,
        "system/vorlune_every_com.dll": com_server,
        "system/vorlune_every.tlb": type_library,
        "system/versioned.dll": versioned,
        # A family of its own: Wine lists the host's fonts as registered ones.
        "fonts/" + FONT_FILE: font_fixture.truetype(FONT_FAMILY),
        "background.bmp": bmp(8, 8, (0x40, 0x30, 0x20)),
        "partner/tool.cmd": "@echo partner\r\n",
        "partner.ico": icon(),
    }


def prepare(prefix, paths):
    """The machine before the installation: an existing file type, a count
    another product holds on a shared file, and the boot drive's autoexec.bat."""
    with open(prefix.unix_path(r"C:\existing.reg"), "w", encoding="ascii", newline="\r\n") as f:
        f.write(EXISTING_CLASSES.replace("{counted}", paths.shared_counted.replace("\\", "\\\\")))
    # A 32-bit reg.exe: the count lands where the stub looks for it.
    result = prefix.run(prefix.reg32, ["import", r"C:\existing.reg"], timeout=120)
    assert result.exit_code == 0, result.stderr
    os.remove(prefix.unix_path(r"C:\existing.reg"))
    with open(prefix.unix_path(r"C:\autoexec.bat"), "wb") as f:
        f.write(AUTOEXEC.encode("ascii"))
    prefix.wait_idle()


def show(title, lines):
    return "\n".join(["%s (%d):" % (title, len(lines))] + ["    " + line for line in lines])


def record_value(prefix, product, name):
    return prefix.registry().value(prefix.wow_key(UNINSTALL_KEY + "\\" + product), name)


def install(prefix, setup, product):
    result = prefix.launch('"%s" /a' % setup, timeout=300)
    assert not result.timed_out and result.exit_code == 1, result
    assert result.boxes == [], projects.dialog_summary(result)
    assert record_value(prefix, product, "UninstallString"), "no uninstall record for " + product


def uninstall(prefix, product, quiet=False):
    """Runs the command the record gives (the automatic form when asked)."""
    command = record_value(prefix, product, "QuietUninstallString" if quiet else "UninstallString")
    assert command and command.endswith('/u:"%s"' % product), command
    result = prefix.launch(command, timeout=300)
    assert not result.timed_out and result.exit_code == 1, result
    assert result.boxes == [], projects.dialog_summary(result)
    return result


def shared_counts(prefix):
    values = prefix.registry().values(prefix.wow_key(SHARED_DLLS))
    return {name.lower(): value.value for name, value in values.items()}


def win(path):
    """A Windows path as prefix_state lists it (relative to C:, slashes)."""
    return path[3:].replace("\\", "/")


def kept_on_purpose(path):
    """Residue lines of a file the settings keep, with the folders holding it."""
    parts = win(path).split("/")
    return ["^\\+file %s$" % re.escape("/".join(parts[:n])) for n in range(1, len(parts) + 1)]


def check_installed(prefix, paths):
    """What the installation made, so that an empty residue means something."""
    registry = prefix.registry()
    install_dir, data_dir = paths.install_dir, paths.data_dir
    for path in (install_dir + r"\app.cmd", install_dir + r"\docs\deep\more.txt", data_dir + r"\notes.txt",
                 data_dir + r"\Uninstall.exe", data_dir + r"\Uninstall.DAT", data_dir + r"\Install.LOG",
                 data_dir + r"\Installer Background.BMP", paths.kind3_file, OWN_FOLDER_FILE,
                 install_dir + r"\versioned.dll", install_dir + r"\pre.txt", install_dir + r"\post.txt",
                 install_dir + r"\exit.txt", "C:\\windows\\Fonts\\" + FONT_FILE) + paths.counted_files:
        assert projects.exists(prefix, prefix.wow_path(path)), "not installed: " + path
    assert registry.value(prefix.wow_key(COM_KEY), "Registered") == "yes", "DllRegisterServer did not run"
    assert registry.has_key(TYPE_LIBRARY_KEY), "the type library was not registered"
    assert registry.value(FONTS_KEY, FONT_TITLE) == FONT_FILE
    counts = shared_counts(prefix)
    expected = {p.lower(): 1 for p in paths.counted_files}
    expected[paths.shared_counted.lower()] = 2
    assert {p: counts.get(p) for p in expected} == expected, counts
    # Over the existing type: the extension keeps it, its values are backed up.
    assert registry.value(r"HKCR\.vrtx") == EXISTING_TYPE
    assert registry.value(r"HKCR\VorluneTest.Existing\shell\open\command") == \
        '"%s\\app.cmd" "%%1"' % install_dir
    assert registry.value(r"HKCR\VorluneTest.Existing\shell\open\command", PRODUCT + " Backup") == \
        'notepad.exe "%1"'
    assert registry.value(r"HKCR\.vrty") == "VorluneEvery.Taken"
    assert registry.value(r"HKCR\.vrtz") == "VorluneEvery.New"
    autoexec = projects.read_text(prefix, r"C:\autoexec.bat")
    assert autoexec.startswith(AUTOEXEC) and "PATH=%PATH%;" in autoexec, autoexec


def every_action_round_trip(prefix, setup, paths):
    before = PrefixState.take(prefix)
    registry_before = prefix.registry()
    install(prefix, setup, PRODUCT)
    check_installed(prefix, paths)

    uninstall(prefix, PRODUCT)
    after = PrefixState.take(prefix)
    registry = prefix.registry()
    # The second batch ran last, after the first one.
    assert projects.read_text(prefix, r"C:\vorlune-batch2.txt") == "first\r\n"
    residue = after.changes_since(before, keep=paths.kept_on_purpose)
    assert residue == [], show("residue", residue)
    for key in (r"HKCR\.vrtx", r"HKCR\.vrty", r"HKCR\VorluneTest.Existing"):
        changed = harness.Registry.diff(registry_before, registry, key)
        assert changed == [], show("the existing type was not restored", changed)
    assert shared_counts(prefix).get(paths.shared_counted.lower()) == 1
    assert registry.get(prefix.wow_key(COM_KEY), "Registered") is None, "DllUnregisterServer did not run"
    assert projects.read_text(prefix, r"C:\autoexec.bat") == AUTOEXEC


def reinstall_and_partner(prefix, setup, partner_setup, paths):
    before = PrefixState.take(prefix)
    counts_before = shared_counts(prefix)

    install(prefix, setup, PRODUCT)
    first = shared_counts(prefix)
    install(prefix, setup, PRODUCT)  # over the existing installation
    assert shared_counts(prefix) == first, show("counts after the reinstallation", sorted(
        "%s: %s -> %s" % (p, first.get(p), c) for p, c in shared_counts(prefix).items() if first.get(p) != c))
    uninstall(prefix, PRODUCT)
    assert shared_counts(prefix) == counts_before, (counts_before, shared_counts(prefix))

    install(prefix, setup, PRODUCT)
    install(prefix, partner_setup, PARTNER)
    assert shared_counts(prefix).get(paths.shared_own.lower()) == 2
    uninstall(prefix, PRODUCT)
    assert shared_counts(prefix).get(paths.shared_own.lower()) == 1, shared_counts(prefix)
    assert projects.exists(prefix, paths.shared_own), "a file still counted by the partner was deleted"
    uninstall(prefix, PARTNER, quiet=True)
    assert shared_counts(prefix) == counts_before, (counts_before, shared_counts(prefix))
    assert not projects.exists(prefix, paths.shared_own)
    residue = PrefixState.take(prefix).changes_since(before, keep=paths.kept_on_purpose)
    assert residue == [], show("residue", residue)


def test():
    with tempfile.TemporaryDirectory() as folder:
        files = project_files()
        setup = projects.build(folder, PROJECT, files)
        partner_setup = projects.build(folder, PARTNER_PROJECT, name="partner")
        # A 32-bit Windows, and a 64-bit one, where the stub runs under WOW64.
        for arch in ("win32", "win64"):
            with harness.Prefix("uninstall_every_action_" + arch, arch=arch) as prefix:
                paths = Layout(prefix)
                prepare(prefix, paths)
                every_action_round_trip(prefix, projects.put_setup(prefix, setup), paths)
            with harness.Prefix("uninstall_every_action_shared_" + arch, arch=arch) as prefix:
                paths = Layout(prefix)
                prepare(prefix, paths)
                reinstall_and_partner(prefix, projects.put_setup(prefix, setup),
                                      projects.put_setup(prefix, partner_setup, r"C:\download\partner.exe"), paths)


if __name__ == "__main__":
    harness.main_guard(test)
