"""Whole-folder removal under Wine takes only what is the product's, in a
folder whose name holds every character that means something to the
command processor (blank % & ( ) ^ !), installed with /a /d:"..." and
removed with the record's QuietUninstallString:

- a fresh folder: the product's files, a file its program made later and
  the uninstaller itself (deleted by the self-deletion batch after the
  uninstaller has ended) are gone, and so is the folder. Also for folders
  whose names hold letters beyond ASCII: the command processor reads a
  batch file in the OEM code page (437 here, as on a US Windows; Wine's cmd
  does the same), while the names are ANSI (1252), so the batch must hold
  "ü" and "é" as their OEM bytes, and a name with a letter OEM 437 lacks
  ("õ") by its short name;
- a folder link inside the installation folder (a Unix symbolic link to a
  folder outside it, which Wine lists with FILE_ATTRIBUTE_REPARSE_POINT):
  the files behind it stay;
- a folder that already held the user's files before the installation: the
  record says so (FolderHeldFiles), and the user's files stay while the
  product's go."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

PRODUCT = "Folder Safety"
RECORD = projects.UNINSTALL_KEY + "\\" + PRODUCT
PARENT = r"C:\Tools 100% & (x) ^!"
# Fresh folders removed with their self-deletion batch: every character
# that means something to the command processor; letters that OEM 437
# holds at other bytes than ANSI 1252; a letter it lacks.
FRESH_PARENTS = (PARENT, "C:\\Tools M\u00fcller \u00e9", "C:\\Tools Caf\u00e9 \u00f5")
PROJECT = """
[product]
name = "Folder Safety"
version = "1.0"

[folders]
data_subfolder = "uninstall"

[flags]
UninstallSupport = true
RemoveWholeFolder = true

[uninstall]
uninstaller_name = "Uninstall.exe"

[[files]]
source = "payload/**/*"
"""
PAYLOAD = {"payload/readme.txt": "readme", "payload/bin/tool.txt": "tool"}
PRODUCT_FILES = (r"readme.txt", r"bin\tool.txt", r"uninstall\Uninstall.exe")


def exists(prefix, windows_path):
    return os.path.lexists(prefix.unix_path(windows_path))


def write(prefix, windows_path, text):
    path = prefix.unix_path(windows_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def install(prefix, setup, folder):
    result = prefix.launch('"%s" /a /d:"%s"' % (setup, folder), timeout=300)
    assert not result.timed_out and result.exit_code == 1, result
    assert result.boxes == [], result.boxes
    for name in PRODUCT_FILES:
        assert exists(prefix, folder + "\\" + name), name
    registry = prefix.registry()
    assert registry.value(RECORD, "InstallLocation") == folder, registry.export(RECORD)
    return registry


def uninstall(prefix):
    quiet = prefix.registry().value(RECORD, "QuietUninstallString")
    assert quiet and quiet.endswith('/a /u:"%s"' % PRODUCT), quiet
    result = prefix.launch(quiet, timeout=300)
    assert not result.timed_out and result.exit_code == 1, result
    assert result.boxes == [], result.boxes
    prefix.wait_idle()  # the self-deletion batch runs after the uninstaller
    assert not prefix.registry().has_key(RECORD)


def fresh_folder(prefix, setup, parent):
    folder = parent + r"\Demo"
    registry = install(prefix, setup, folder)
    assert registry.get(RECORD, "FolderHeldFiles") is None
    write(prefix, folder + r"\settings.ini", "made by the product at run time")
    uninstall(prefix)
    assert not exists(prefix, folder + r"\uninstall\Uninstall.exe")
    assert not exists(prefix, folder), os.listdir(prefix.unix_path(folder))
    assert exists(prefix, parent)


def folder_link(prefix, setup):
    folder = PARENT + r"\Linked"
    install(prefix, setup, folder)
    write(prefix, r"C:\Outside\data\keep.txt", "not the product's")
    write(prefix, r"C:\Outside\data\deep\keep2.txt", "not the product's either")
    os.symlink(prefix.unix_path(r"C:\Outside\data"), prefix.unix_path(folder + r"\shared"))
    uninstall(prefix)
    assert exists(prefix, r"C:\Outside\data\keep.txt")
    assert exists(prefix, r"C:\Outside\data\deep\keep2.txt")
    for name in PRODUCT_FILES:
        assert not exists(prefix, folder + "\\" + name), name
    # The link itself is removed or left, never entered.
    left = sorted(os.listdir(prefix.unix_path(folder))) if exists(prefix, folder) else []
    assert left in ([], ["shared"]), left


def folder_with_user_files(prefix, setup):
    folder = PARENT + r"\Existing"
    write(prefix, folder + r"\notes.txt", "the user's notes")
    write(prefix, folder + r"\letters\letter.txt", "the user's letter")
    registry = install(prefix, setup, folder)
    assert registry.value(RECORD, "FolderHeldFiles") == 1, registry.export(RECORD)
    uninstall(prefix)
    assert exists(prefix, folder + r"\notes.txt")
    assert exists(prefix, folder + r"\letters\letter.txt")
    for name in PRODUCT_FILES:
        assert not exists(prefix, folder + "\\" + name), name
    assert not exists(prefix, folder + r"\bin")  # left empty: it goes
    assert not exists(prefix, folder + r"\uninstall")


def test():
    with tempfile.TemporaryDirectory() as work:
        setup_exe = projects.build(work, PROJECT, PAYLOAD)
        with harness.Prefix("uninstall_folder_safety") as prefix:
            # The code pages FRESH_PARENTS is chosen for (the harness fixes
            # the locale, from which Wine takes them).
            code_pages = r"HKLM\System\CurrentControlSet\Control\Nls\CodePage"
            registry = prefix.registry()
            assert (registry.value(code_pages, "ACP"), registry.value(code_pages, "OEMCP")) == ("1252", "437")
            setup = projects.put_setup(prefix, setup_exe)
            for parent in FRESH_PARENTS:
                fresh_folder(prefix, setup, parent)
            folder_link(prefix, setup)
            folder_with_user_files(prefix, setup)


if __name__ == "__main__":
    harness.main_guard(test)
