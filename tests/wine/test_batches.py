"""The pre-installation, post-installation and exit batches run in that
order, each followed by its /b1, /b2 or /b3 addition from the exact command
line ("~~" between commands, a back-quote for a double quote). Each batch
writes marker files from the SET variables the installer put before the
author's text, and a copy of the batch file itself, so the test also sees
the generated text: the SET lines, the PAUSE lines dropped for a hidden or
automatic batch and kept otherwise. Installation folders holding "&", "^",
"%" and blanks stay values (nothing in them runs as a command), and
SETUPBAT.BAT is gone afterwards. An interactive run whose hidden batch
holds PAUSE finishes (the time limit would end a hang)."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

MARKERS = r"C:\markers"
PRODUCT = "Batch Test"
DATA_SUBFOLDER = "data"

# Each batch records the variables it sees (`set NAME` prints NAME=value
# without any re-parsing of the value), its own name, its current folder
# and a copy of its own text.
BATCH = r"""set InstallDir>C:\markers\{0}-vars.txt
set InstallDrive>>C:\markers\{0}-vars.txt
set UninstallDir>>C:\markers\{0}-vars.txt
set InstallerFilepath>>C:\markers\{0}-vars.txt
set InstallerDrive>>C:\markers\{0}-vars.txt
set Version>>C:\markers\{0}-vars.txt
echo %~nx0>C:\markers\{0}-name.txt
cd>C:\markers\{0}-cd.txt
copy SETUPBAT.BAT C:\markers\{0}-copy.bat>nul
  @Pause
echo {0}>>C:\markers\order.txt"""

PROJECT = """
[product]
name = "%s"
version = "3.1"

[folders]
install = 'C:\\Batch Test'
data_subfolder = "%s"

[uninstall]
uninstaller_name = "uninstall.exe"

[flags]
UninstallSupport = true
ShowProgressWindow = false
ShowFolderPage = false
NoGreetingPage = true
NoCompletionMessage = true
{flags}

[batches]
pre_install = '''%s'''
post_install = '''%s'''
exit = '''%s
'''

[[files]]
source = "payload/readme.txt"
""" % (PRODUCT, DATA_SUBFOLDER, BATCH.format("pre"), BATCH.format("post"), BATCH.format("exit"))
FILES = {"payload/readme.txt": "read me\r\n"}

HIDE_ALL = "HidePreInstallBatch = true\nHidePostInstallBatch = true\nHideExitBatch = true"
ADDITIONS = (r'/b1:"echo one>>C:\markers\order.txt~~echo `quoted one`>>C:\markers\order.txt"'
             r' /b2:"echo two>>C:\markers\order.txt" /b3:"echo three>>C:\markers\order.txt"')
ORDER_WITH_ADDITIONS = ["pre", "one", '"quoted one"', "post", "two", "exit", "three"]
ORDER_PLAIN = ["pre", "post", "exit"]
DEFAULT_DIR = r"C:\Batch Test"
SHARED_DLLS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs"

CASES = [
    # (name, flags, arguments (after the setup's path), installation folder, order, automatic)
    ("visible, automatic", "", "/a " + ADDITIONS, DEFAULT_DIR, ORDER_WITH_ADDITIONS, True),
    ("hidden, ampersand", HIDE_ALL, r'/a /d:"C:\A & B" ' + ADDITIONS, r"C:\A & B", ORDER_WITH_ADDITIONS, True),
    # An unquoted SET line would run "md owned" in the batch's folder.
    ("visible, command in name", "", r'/a /d:"C:\A & md owned"', r"C:\A & md owned", ORDER_PLAIN, True),
    ("hidden, percent and caret", HIDE_ALL, r'/a /d:"C:\50%OFF% ^ (x)"', r"C:\50%OFF% ^ (x)", ORDER_PLAIN, True),
    # Not automatic: only the hidden flag drops the PAUSE lines.
    ("hidden, interactive", HIDE_ALL, ADDITIONS, DEFAULT_DIR, ORDER_WITH_ADDITIONS, False),
]


def read(prefix, path):
    text = projects.read_text(prefix, path)
    assert text is not None, "missing %s; markers: %s" % (path, projects.listing(prefix, MARKERS))
    return text


def add_shared_dlls_key(prefix):
    """Windows always has the shared-file counts key, a fresh Wine prefix
    does not; without it every installation with uninstall support reports
    a problem (and an interactive one shows the problems box)."""
    prefix.run("reg", ["add", SHARED_DLLS, "/f"], timeout=120)
    prefix.wait_idle()


def check_generated_text(where, copy, install_dir, drop_pause):
    lines = copy.split("\r\n")
    assert "\n" not in copy.replace("\r\n", ""), (where, "line breaks not CR LF")
    assert lines[0] == "@echo off", (where, lines[:3])
    escaped = install_dir.replace("%", "%%")
    assert lines[1] == 'SET "InstallDir=%s"' % escaped, (where, lines[1])
    assert lines[2] == 'SET "InstallDrive=C:"', (where, lines[2])
    assert 'SET "UninstallDir=%s\\%s"' % (escaped, DATA_SUBFOLDER) in lines, (where, lines[:8])
    assert 'SET "InstallerDrive=C:"' in lines, (where, lines[:12])
    pauses = [line for line in lines if line.strip().lower() == "@pause"]
    assert pauses == ([] if drop_pause else ["  @Pause"]), (where, pauses)


def check_case(setup_exe, name, flag_lines, arguments, install_dir, order, automatic):
    print("case: %s" % name)
    with harness.Prefix("batches") as prefix:
        setup = projects.put_setup(prefix, setup_exe)
        os.makedirs(prefix.unix_path(MARKERS))
        add_shared_dlls_key(prefix)
        result = prefix.launch('"%s" %s' % (setup, arguments), timeout=300)
        where = (name, arguments)
        assert not result.timed_out, (where, "a batch hung", result)
        assert result.exit_code == 1, (where, result)
        assert result.boxes == [], (where, projects.dialog_summary(result))

        assert read(prefix, MARKERS + r"\order.txt").split("\r\n") == order + [""], \
            (where, read(prefix, MARKERS + r"\order.txt"))
        assert projects.read_text(prefix, install_dir + r"\readme.txt") == "read me\r\n", \
            (where, projects.listing(prefix, install_dir))
        for batch in ("pre", "post", "exit"):
            at = (name, batch)
            variables = read(prefix, MARKERS + "\\%s-vars.txt" % batch).split("\r\n")
            assert variables == [
                "InstallDir=" + install_dir,
                "InstallDrive=C:",
                "UninstallDir=%s\\%s" % (install_dir, DATA_SUBFOLDER),
                "InstallerFilepath=" + projects.SETUP_PATH,
                "InstallerDrive=C:",
                "Version=3.1",
                "",
            ], (at, variables)
            assert read(prefix, MARKERS + "\\%s-name.txt" % batch).strip().upper() == "SETUPBAT.BAT", at
            assert read(prefix, MARKERS + "\\%s-cd.txt" % batch).strip().lower() == install_dir.lower(), \
                (at, read(prefix, MARKERS + "\\%s-cd.txt" % batch))
            check_generated_text(at, read(prefix, MARKERS + "\\%s-copy.bat" % batch), install_dir,
                                 automatic or bool(flag_lines))
        names = projects.listing(prefix, install_dir)
        assert not any(n.upper().endswith("SETUPBAT.BAT") for n in names), (where, names)
        assert not projects.exists(prefix, install_dir + r"\owned"), (where, "a folder name ran as a command")


def test():
    setups = {}
    with tempfile.TemporaryDirectory() as folder:
        for case in CASES:
            flag_lines = case[1]
            if flag_lines not in setups:
                sub = os.path.join(folder, "hidden" if flag_lines else "visible")
                os.makedirs(sub)
                setups[flag_lines] = projects.build(sub, PROJECT.replace("{flags}", flag_lines), FILES)
            check_case(setups[flag_lines], *case)


if __name__ == "__main__":
    harness.main_guard(test)
