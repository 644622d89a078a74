"""Fonts, file associations and firewall rules of a product installed twice
in automatic mode.

- Fonts (small TrueType files of families of their own, made by the test):
  each lands in the Fonts folder and is registered under the fonts key with its file
  name; only the font that is not shared is in the uninstall record's
  ProductFonts list, so the uninstaller leaves a shared font registered.
- Associations: an extension that already had a type keeps that type in
  the backup value, and the second installation does not back it up again
  (the backup would otherwise hold the product's own type); a "!" type name
  over an extension with a type adds the verb to the existing type and
  leaves the extension alone; over an extension without one it makes the
  named type and points the extension to it.
- Firewall: Wine's firewall objects either take the rules or the connect
  failure is logged with its code and the installation goes on; the
  problems part of the log stays empty. Uninstall.DAT lists only what the
  installation opened: a port (per protocol) or program that the firewall
  reports as there before is left out, with a line in the log. Wine's
  objects keep no rules, so none can be put in place beforehand; but
  Wine 8's port lookup reports every port as open and its program lookup
  none as allowed, so the port rule takes the "there before" road and the
  program rule the "added" one. The test reads which from the log, so it
  also holds for a Wine that answers otherwise. The second installation
  lists each line once, and the automatic uninstallation that ends the test
  runs without a box.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import font_fixture  # noqa: E402
import harness  # noqa: E402
import projects  # noqa: E402

PRODUCT = "Entry Test"
INSTALL_DIR = r"C:\Entry Test"
DATA_DIR = INSTALL_DIR + r"\data"
FONTS_KEY = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts"
FONTS_DIR = r"C:\windows\Fonts"
BACKUP = PRODUCT + " Backup"

# (file, family, font name in the project or None for the default, shared,
# registered name)
FONTS = [
    ("VorluneEntry.ttf", "Vorlune Entry Sans", None, False, "VorluneEntry (TrueType)"),
    ("VorluneEntryMono.ttf", "Vorlune Entry Mono", "Entry Mono Test (TrueType)", True, "Entry Mono Test (TrueType)"),
]

PROJECT = r"""
[product]
name = "Entry Test"

[folders]
install = 'C:\Entry Test'
data_subfolder = "data"

[uninstall]
uninstaller_name = "uninstall.exe"

[flags]
UninstallSupport = true
ShowProgressWindow = false
AlwaysWriteLog = true

[[files]]
source = "payload/app.exe"

[[associations]]
extension = "vlt"
type_name = "EntryTest.Document"
description = "Entry test document"
verb = "open"
label = "&Open"
command = '"%InstallDir%\app.exe" "%1"'
icon = '%InstallDir%\app.exe,0'
default_verb = true

[[associations]]
extension = ".vlx"
type_name = "!EntryTest.Text"
description = "not used: .vlx has a type"
verb = "entryview"
label = "View with Entry Test"
command = '"%InstallDir%\app.exe" /view "%1"'

[[associations]]
extension = ".vly"
type_name = "!EntryTest.Fresh"
description = "Fresh entry type"
verb = "open"
label = "Open"
command = '"%InstallDir%\app.exe" "%1"'

[[firewall]]
port = 18080
name = "Entry Web"
protocol = "both"

[[firewall]]
program = '%InstallDir%\app.exe'
name = "Entry App"
"""
FILES = {"payload/app.exe": "not a program\r\n"}
OLD_TYPE = "Other.Document"
OLD_TEXT_TYPE = "Other.Text"
COMMAND = '"%s\\app.exe" "%%1"' % INSTALL_DIR
VIEW_COMMAND = '"%s\\app.exe" /view "%%1"' % INSTALL_DIR
# Problem lines the installation steps of this product could add to the log.
PROBLEMS = ("Association failed", "Failed to associate", "Error creating registry keys", "Could not write",
            "Registry error", "Not installed")


def font_files(folder):
    files = dict(FILES)
    text = PROJECT
    for name, family, title, shared, _ in FONTS:
        files["fonts/" + name] = font_fixture.truetype(family)
        text += '\n[[files]]\nsource = "fonts/%s"\ndestination = "fonts"\nshared = %s\n' % (
            name, "true" if shared else "false")
        if title:
            text += 'font_name = "%s"\n' % title
    return text, files


def install(prefix, setup, round_no):
    result = prefix.launch('"%s" /a' % setup, timeout=300)
    assert not result.timed_out and result.exit_code == 1, (round_no, result)
    assert result.boxes == [], (round_no, projects.dialog_summary(result))
    return projects.read_text(prefix, DATA_DIR + r"\Install.LOG")


def check_fonts(prefix, registry, round_no):
    for name, family, _, shared, title in FONTS:
        assert registry.value(FONTS_KEY, title) == name, (title, registry.values(FONTS_KEY).get(title))
        assert projects.read_bytes(prefix, FONTS_DIR + "\\" + name) == font_fixture.truetype(family), name
    if round_no > 1:
        return  # the fonts are up to date then: not written, so not listed again
    fonts = projects.uninstall_record(prefix, PRODUCT).get("ProductFonts")
    listed = "".join('"%s" "%s" ' % (title, name) for name, _, _, shared, title in FONTS if not shared)
    assert fonts == listed, fonts


def check_associations(registry, round_no):
    where = ("round", round_no)
    assert registry.value(r"HKCR\.vlt") == "EntryTest.Document", (where, registry.export(r"HKCR\.vlt"))
    assert registry.value(r"HKCR\.vlt", BACKUP) == OLD_TYPE, (where, registry.export(r"HKCR\.vlt"))
    assert registry.value(r"HKCR\EntryTest.Document") == "Entry test document", where
    assert registry.value(r"HKCR\EntryTest.Document\DefaultIcon") == INSTALL_DIR + r"\app.exe,0", where
    assert registry.value(r"HKCR\EntryTest.Document\shell") == "open", where
    assert registry.value(r"HKCR\EntryTest.Document\shell\open") == "&Open", where
    assert registry.value(r"HKCR\EntryTest.Document\shell\open\command") == COMMAND, where
    # A fresh type holds no backups: the second run found its own values.
    for key in (r"HKCR\EntryTest.Document", r"HKCR\EntryTest.Document\shell\open\command"):
        assert registry.value(key, BACKUP) is None, (where, registry.export(key))

    assert registry.value(r"HKCR\.vlx") == OLD_TEXT_TYPE, (where, registry.export(r"HKCR\.vlx"))
    assert registry.value(r"HKCR\.vlx", BACKUP) is None, (where, registry.export(r"HKCR\.vlx"))
    assert not registry.has_key(r"HKCR\EntryTest.Text"), where
    assert registry.value("HKCR\\" + OLD_TEXT_TYPE) == "Old text", (where, registry.export("HKCR\\" + OLD_TEXT_TYPE))
    verb = "HKCR\\%s\\shell\\entryview" % OLD_TEXT_TYPE
    assert registry.value(verb) == "View with Entry Test", (where, registry.export("HKCR\\" + OLD_TEXT_TYPE))
    assert registry.value(verb + r"\command") == VIEW_COMMAND, (where, registry.export(verb))

    assert registry.value(r"HKCR\.vly") == "EntryTest.Fresh", (where, registry.export(r"HKCR\.vly"))
    assert registry.value(r"HKCR\.vly", BACKUP) is None, (where, registry.export(r"HKCR\.vly"))
    assert registry.value(r"HKCR\EntryTest.Fresh") == "Fresh entry type", where
    assert registry.value(r"HKCR\EntryTest.Fresh\shell\open\command") == COMMAND, where


PORT_RULE = "18080;Entry Web;%d;0"
PROGRAM_RULE = "%InstallDir%\\app.exe;Entry App;1;0"
LEFT_NOTES = ("was open before: the uninstaller leaves it", "was there before: the uninstaller leaves it")


def check_firewall(prefix, log):
    """Returns which of the outcomes Wine gave, for the test's output."""
    data = projects.read_text(prefix, DATA_DIR + r"\Uninstall.DAT")
    if "Failed to connect to the firewall service: code " in log:
        assert "18080;Entry Web" not in data, data
        return "connect failed: " + log.split("Failed to connect to the firewall service: ")[1].split("\r\n")[0]
    lines = [line for line in log.split("\r\n") if "firewall" in line.lower()]
    failures = [line for line in lines if not line.endswith(LEFT_NOTES)]
    assert failures == [], failures
    # What the firewall said was there before stays out of the record; the
    # rest is listed as the settings hold it (keep field 0), each line once.
    port_open = [p for p in ("TCP", "UDP") if "Firewall port 18080 (%s) was open before" % p in log]
    program_there = 'Firewall exception for "%s\\app.exe" was there before' % INSTALL_DIR in log
    bits = (0 if "TCP" in port_open else 1) | (0 if "UDP" in port_open else 2)
    expected = ([PORT_RULE % bits] if bits else []) + ([] if program_there else [PROGRAM_RULE])
    listed = []
    if "\r\n[Firewall]\r\n" in data:
        listed = data.split("\r\n[Firewall]\r\n")[1].split("\r\n\r\n")[0].rstrip("\r\n").split("\r\n")
    assert listed == expected, (listed, expected, lines)
    return "port open before for %s; program %s" % (
        "+".join(port_open) or "neither", "there before" if program_there else "added")


def uninstall(prefix):
    quiet = projects.uninstall_record(prefix, PRODUCT)["QuietUninstallString"]
    result = prefix.launch(quiet, timeout=300)
    assert not result.timed_out and result.exit_code == 1, result
    assert result.boxes == [], projects.dialog_summary(result)
    assert projects.uninstall_record(prefix, PRODUCT) == {}, projects.uninstall_record(prefix, PRODUCT)


def test():
    with tempfile.TemporaryDirectory() as folder:
        text, files = font_files(folder)
        setup_exe = projects.build(folder, text, files)
        with harness.Prefix("fonts_associations_firewall") as prefix:
            # What Windows always has and a fresh prefix lacks, and a type
            # that the first association replaces.
            prefix.run("reg", ["add", r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs", "/f"])
            prefix.run("reg", ["add", r"HKCR\.vlt", "/ve", "/d", OLD_TYPE, "/f"])
            prefix.run("reg", ["add", r"HKCR\.vlx", "/ve", "/d", OLD_TEXT_TYPE, "/f"])
            prefix.run("reg", ["add", "HKCR\\" + OLD_TEXT_TYPE, "/ve", "/d", "Old text", "/f"])
            prefix.wait_idle()
            setup = projects.put_setup(prefix, setup_exe)
            for round_no in (1, 2):
                log = install(prefix, setup, round_no)
                problems = [p for p in PROBLEMS if p in log]
                assert problems == [], (round_no, log)
                registry = prefix.registry()
                check_fonts(prefix, registry, round_no)
                check_associations(registry, round_no)
                print("firewall, round %d: %s" % (round_no, check_firewall(prefix, log)))
            uninstall(prefix)


if __name__ == "__main__":
    harness.main_guard(test)
