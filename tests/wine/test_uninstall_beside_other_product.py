"""A product installed beside another product's state, then removed with
the command of its uninstall record: everything of the other product is as
it was (data and registry type), and nothing of ours is left.

Before the installation the prefix holds, all of another product:
- a file type (.vorkin) with a REG_EXPAND_SZ DefaultIcon, a default verb,
  a verb with a label and one without, and a REG_EXPAND_SZ command;
- a registered font with its file, which our product installs too;
- a shared file that our product installs too, counted once in SharedDLLs;
- a start-menu folder holding the other product's shortcut, which our
  product uses as its own folder;
- a key beside ours under our publisher's key (both hives);
- a file on the desktop;
- a value of another program that a registry entry of ours overwrites;
- the chosen installation folder, its name holding "%", with a folder link
  in it (a Unix symbolic link: Wine shows a reparse point) pointing to a
  folder outside with files.

Our product removes its whole folder (RemoveWholeFolder), reuses the file
type through its extension (a "!" type, no icon), gives an extension of
its own (.cfx) that type, installs a font of its own and writes a registry
value that is new. The round runs in a 32-bit prefix and in a 64-bit one,
where the 32-bit stub writes under Program Files (x86) and Wow6432Node.
"""
import getpass
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import font_fixture  # noqa: E402
import harness  # noqa: E402
import projects  # noqa: E402
from prefix_state import PrefixState  # noqa: E402

PRODUCT = "Kin Ours"
INSTALL_DIR = r"C:\Tools 100%\Kin Ours"
UNINSTALL_KEY = projects.UNINSTALL_KEY + "\\" + PRODUCT
SHARED_DLLS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs"
FONTS_KEY = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts"
FONTS_DIR = r"C:\windows\Fonts"
HOME = r"C:\users\%s" % getpass.getuser()  # Wine names the profile after the Unix user
DESKTOP = HOME + r"\Desktop"
PROGRAMS = HOME + r"\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"
MENU = PROGRAMS + r"\Vorlune Kin"

# The other product's type, and the fonts: (family, file, registered name).
TYPE = "VorluneKin.Document"
OTHER_FONT = ("Vorlune Kin Other", "VorluneKinOther.ttf", "Vorlune Kin Other (TrueType)")
OUR_FONT = ("Vorlune Kin Ours", "VorluneKinOurs.ttf", "Vorlune Kin Ours (TrueType)")
SHARED_FILE = "kin-shared.txt"
SHARED_TEXT = "shared by the kin products\r\n"
LINK = INSTALL_DIR + r"\Linked Data"
LINK_TARGET = r"C:\Kin Data"
NEIGHBOUR = r"HKLM\Software\Vorlune Neighbour\Config"
OTHER_TIME = 1577836800  # 2020-01-01, the other product's files

PROJECT = r"""
[product]
name = "Kin Ours"
publisher = "Vorlune Kin"
version = "1.0"
registry_key = "Vorlune Kin\\Kin Ours"

[folders]
install = "Kin Ours"
shared = "Vorlune Kin Shared"
start_menu = "Vorlune Kin"

[flags]
UninstallSupport = true
AutomaticUninstall = true
RemoveWholeFolder = true
UninstallerStartMenuLink = true

[[files]]
source = "payload/app.cmd"
shortcut = { name = "Kin Ours App", desktop = true, start_menu = true }

[[files]]
source = "payload/docs/*"
base = "payload"

[[files]]
source = "shared/kin-shared.txt"
destination = "shared"

[[files]]
source = "fonts/VorluneKinOther.ttf"
destination = "fonts"
font_name = "Vorlune Kin Other (TrueType)"

[[files]]
source = "fonts/VorluneKinOurs.ttf"
destination = "fonts"
font_name = "Vorlune Kin Ours (TrueType)"

[[registry]]
path = "\\HKLM\\Software\\Vorlune Neighbour\\Config\\Mode"
data = "ours"

[[registry]]
path = "\\HKLM\\Software\\Vorlune Neighbour\\Config\\Kin Added"
type = "number"
data = 5

[[associations]]
extension = ".vorkin"
type_name = "!VorluneKin.Ours"
description = "not used: the extension has a type"
verb = "view"
label = "&View with Kin Ours"
command = '"%InstallDir%\app.cmd" /v "%1"'
default_verb = true

[[associations]]
extension = ".cfx"
type_name = "VorluneKin.Document"
description = "Kin Ours file"
verb = "open"
label = "&Open with Kin Ours"
command = '"%InstallDir%\app.cmd" "%1"'
"""


def project_files():
    return {
        "payload/app.cmd": "@echo kin ours %*\r\n",
        "payload/docs/readme.txt": "Read me.\r\n",
        "shared/" + SHARED_FILE: SHARED_TEXT,
        "fonts/" + OTHER_FONT[1]: font_fixture.truetype(OTHER_FONT[0]),
        "fonts/" + OUR_FONT[1]: font_fixture.truetype(OUR_FONT[0]),
    }


def shared_path(prefix):
    return prefix.program_files + r"\Common Files\Vorlune Kin Shared" + "\\" + SHARED_FILE


def expandable(text):
    return "hex(2):" + ",".join("%02x" % b for b in (text + "\0").encode("utf-16-le"))


def quoted(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def other_registry(prefix):
    """The other product's registry, as a .reg file (Unicode form, so that
    REG_EXPAND_SZ data are UTF-16 like the values Windows stores)."""
    keys = [
        (r"HKEY_CLASSES_ROOT\.vorkin", [("@", quoted(TYPE))]),
        (r"HKEY_CLASSES_ROOT" + "\\" + TYPE, [("@", quoted("Kin document"))]),
        (r"HKEY_CLASSES_ROOT\%s\DefaultIcon" % TYPE, [("@", expandable(r"%SystemRoot%\notepad.exe,0"))]),
        (r"HKEY_CLASSES_ROOT\%s\shell" % TYPE, [("@", quoted("open"))]),
        (r"HKEY_CLASSES_ROOT\%s\shell\open" % TYPE, [("@", quoted("&Open"))]),
        (r"HKEY_CLASSES_ROOT\%s\shell\open\command" % TYPE, [("@", quoted('notepad.exe "%1"'))]),
        # A verb without a label: ours gives it one.
        (r"HKEY_CLASSES_ROOT\%s\shell\view\command" % TYPE,
         [("@", expandable(r'%SystemRoot%\notepad.exe /v "%1"'))]),
        (r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts",
         [(quoted(OTHER_FONT[2]), quoted(OTHER_FONT[1]))]),
        (r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\SharedDLLs",
         [(quoted(shared_path(prefix)), "dword:00000001")]),
        (r"HKEY_LOCAL_MACHINE\Software\Vorlune Kin\Kin Other", [(quoted("Version"), quoted("3.1"))]),
        (r"HKEY_CURRENT_USER\Software\Vorlune Kin\Kin Other", [(quoted("Window"), "dword:00000002")]),
        (r"HKEY_LOCAL_MACHINE\Software\Vorlune Neighbour\Config",
         [(quoted("Mode"), expandable(r"%TEMP%\neighbour")), (quoted("Level"), "dword:00000003")]),
    ]
    lines = ["Windows Registry Editor Version 5.00", ""]
    for key, values in keys:
        lines.append("[%s]" % key)
        lines += ["%s=%s" % (name, data) for name, data in values]
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def other_files(prefix):
    """{Windows path: bytes} of the other product's files."""
    return {
        shared_path(prefix): SHARED_TEXT.encode("ascii"),
        FONTS_DIR + "\\" + OTHER_FONT[1]: font_fixture.truetype(OTHER_FONT[0]),
        MENU + r"\Kin Other.lnk": b"not a real shortcut: only its bytes matter here",
        DESKTOP + r"\Kin notes.txt": b"the user's notes\r\n",
        LINK_TARGET + r"\data.txt": b"behind the link\r\n",
        LINK_TARGET + r"\deep\more.txt": b"deeper behind the link\r\n",
    }


# The other product's keys, as a 32-bit program names them.
OTHER_KEYS = (r"HKCR\.vorkin", "HKCR\\" + TYPE, r"HKLM\Software\Vorlune Kin\Kin Other",
              r"HKCU\Software\Vorlune Kin\Kin Other", NEIGHBOUR)
OTHER_VALUES = ((FONTS_KEY, OTHER_FONT[2]), (SHARED_DLLS, None))  # None: the shared file's path


def prepare(prefix):
    reg_file = prefix.unix_path(r"C:\kin-other.reg")
    with open(reg_file, "wb") as f:
        f.write(b"\xff\xfe" + other_registry(prefix).encode("utf-16-le"))
    result = prefix.run(prefix.reg32, ["import", r"C:\kin-other.reg"], timeout=120)
    assert result.exit_code == 0, result.stderr
    os.remove(reg_file)
    for path, data in other_files(prefix).items():
        target = prefix.unix_path(prefix.wow_path(path))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        # Installed long ago: ours is newer, so the font and the shared file
        # are written over (same bytes) and registered again.
        os.utime(target, (OTHER_TIME, OTHER_TIME))
    prefix.link_folder(LINK, LINK_TARGET)
    prefix.wait_idle()


def other_state(prefix):
    """Everything of the other product, to compare before and after."""
    registry = prefix.registry()
    state = {"key " + key: registry.export(prefix.wow_key(key)) for key in OTHER_KEYS}
    for key, name in OTHER_VALUES:
        name = name or shared_path(prefix)
        state["value %s|%s" % (key, name)] = registry.get(prefix.wow_key(key), name)
    for path in other_files(prefix):
        state["file " + path] = projects.read_bytes(prefix, prefix.wow_path(path))
    link = prefix.unix_path(LINK)
    state["link " + LINK] = os.readlink(link) if os.path.islink(link) else "no link"
    return state


def launch(prefix, command):
    result = prefix.launch(command, timeout=300)
    assert not result.timed_out and result.exit_code == 1, (command, result)
    assert result.boxes == [], (command, projects.dialog_summary(result))
    return result


def check_before(prefix, state):
    """The other product's state is what the test meant to make."""
    registry = prefix.registry()
    icon = registry.get(prefix.wow_key(r"HKCR\%s\DefaultIcon" % TYPE))
    assert icon is not None and icon.type == harness.REG_EXPAND_SZ, icon
    assert registry.get(prefix.wow_key(NEIGHBOUR), "Mode").type == harness.REG_EXPAND_SZ
    assert registry.value(prefix.wow_key(SHARED_DLLS), shared_path(prefix)) == 1
    assert state["link " + LINK] != "no link"
    assert os.path.isfile(os.path.join(prefix.unix_path(LINK), "data.txt"))


def check_installed(prefix, result):
    """What the installation did, so that the comparison afterwards means
    something."""
    registry = prefix.registry()
    missing = [path for path in (INSTALL_DIR + r"\app.cmd", INSTALL_DIR + r"\docs\readme.txt",
                                 INSTALL_DIR + r"\Uninstall.exe", FONTS_DIR + "\\" + OUR_FONT[1],
                                 MENU + r"\Kin Ours App.lnk", DESKTOP + r"\Kin Ours App.lnk")
               if not projects.exists(prefix, path)]
    assert not missing, projects.run_summary(prefix, result, INSTALL_DIR, "not installed: " + ", ".join(missing))
    assert registry.value(prefix.wow_key(SHARED_DLLS), shared_path(prefix)) == 2
    assert registry.value(FONTS_KEY, OUR_FONT[2]) == OUR_FONT[1]
    assert registry.value(prefix.wow_key(NEIGHBOUR), "Mode") == "ours"
    assert registry.value(prefix.wow_key(NEIGHBOUR), "Kin Added") == 5
    assert registry.value(prefix.wow_key(r"HKCR\.cfx")) == TYPE
    assert registry.value(prefix.wow_key(r"HKCR\.vorkin")) == TYPE
    assert registry.value(prefix.wow_key(r"HKCR\%s\shell\view\command" % TYPE)) == \
        '"%s\\app.cmd" /v "%%1"' % INSTALL_DIR
    assert registry.has_key(prefix.wow_key(r"HKLM\Software\Vorlune Kin\Kin Ours"))
    assert registry.has_key(prefix.wow_key(UNINSTALL_KEY))


def round_trip(prefix, setup):
    prepare(prefix)
    before = PrefixState.take(prefix)
    other_before = other_state(prefix)
    check_before(prefix, other_before)

    check_installed(prefix, launch(prefix, '"%s" /a /d:"%s"' % (setup, INSTALL_DIR)))
    command = prefix.registry().value(prefix.wow_key(UNINSTALL_KEY), "QuietUninstallString")
    assert command and command.endswith('/u:"%s"' % PRODUCT), command
    launch(prefix, command)

    other_after = other_state(prefix)
    changed = ["%s:\n      before %r\n      after  %r" % (name, other_before[name], other_after[name])
               for name in sorted(other_before) if other_before[name] != other_after[name]]
    residue = PrefixState.take(prefix).changes_since(before)
    assert not changed and not residue, "\n".join(
        ["%s prefix:" % prefix.arch, "the other product's state changed (%d):" % len(changed)] +
        ["    " + line for line in changed] +
        ["left or changed since before the installation (%d):" % len(residue)] +
        ["    " + line for line in residue])


def test():
    with tempfile.TemporaryDirectory() as folder:
        setup = projects.build(folder, PROJECT, project_files())
        failures = []
        # Both prefixes run even when the first fails, so one run shows both.
        for arch in ("win32", "win64"):
            with harness.Prefix("beside_other_" + arch, arch=arch) as prefix:
                try:
                    round_trip(prefix, projects.put_setup(prefix, setup))
                except AssertionError as e:
                    failures.append(str(e))
        assert not failures, "\n\n".join(failures)


if __name__ == "__main__":
    harness.main_guard(test)
