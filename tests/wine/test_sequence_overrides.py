"""/d and /n on the command line of an automatic installation: /d puts the
files, the log and the uninstall record's location in the given folder
instead of the default; /n renames the product, so the default folder, the
uninstall record (its key and DisplayName) and the log header follow the
new name and nothing is recorded under the built-in one. Exit code 1."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

BUILT_IN = "Override Test"
PROJECT = """
[product]
name = "%s"
version = "2.5"

[folders]
data_subfolder = "data"

[flags]
UninstallSupport = true
AlwaysWriteLog = true

[[files]]
source = "payload/*.txt"
""" % BUILT_IN
FILES = {"payload/one.txt": "one\r\n", "payload/two.txt": "two\r\n"}

CASES = [
    # (arguments after /a, installation folder, product name)
    ("", projects.PROGRAM_FILES + "\\" + BUILT_IN, BUILT_IN),
    (r'/d:"C:\My Apps\Chosen Folder"', r"C:\My Apps\Chosen Folder", BUILT_IN),
    (r"/D:C:\Tools\Plain", r"C:\Tools\Plain", BUILT_IN),
    ('/n:"Renamed Product"', projects.PROGRAM_FILES + r"\Renamed Product", "Renamed Product"),
    (r'/n:"Both Named" /d:"C:\Both Here"', r"C:\Both Here", "Both Named"),
    # A later /d replaces an earlier one.
    (r'/d:"C:\First" /d:"C:\Second"', r"C:\Second", BUILT_IN),
]


def check_case(setup_exe, arguments, install_dir, product):
    with harness.Prefix("sequence_overrides") as prefix:
        setup = projects.put_setup(prefix, setup_exe)
        result = prefix.launch(('"%s" /a %s' % (setup, arguments)).rstrip(), timeout=300)
        where = (arguments, result)
        assert not result.timed_out, where
        assert result.exit_code == 1, where
        assert result.boxes == [], (arguments, projects.dialog_summary(result))

        for name in ("one.txt", "two.txt", r"data\Install.LOG", r"data\Uninstall.DAT"):
            assert projects.exists(prefix, install_dir + "\\" + name), (arguments, name,
                                                                      projects.listing(prefix, install_dir))
        assert projects.read_text(prefix, install_dir + r"\one.txt") == "one\r\n", arguments
        default_dir = projects.PROGRAM_FILES + "\\" + BUILT_IN
        if install_dir.lower() != default_dir.lower():
            assert not projects.exists(prefix, default_dir), (arguments, "default folder created")

        log = projects.read_text(prefix, install_dir + r"\data\Install.LOG")
        assert log.startswith("\r\nInstallation log for: %s\r\n" % product), (arguments, log[:300])
        assert "Install location: %s\r\n" % install_dir in log, (arguments, log[:300])

        record = projects.uninstall_record(prefix, product)
        assert record.get("DisplayName") == product, (arguments, record)
        assert record.get("InstallLocation", "").lower() == install_dir.lower(), (arguments, record)
        assert record.get("DisplayVersion") == "2.5", (arguments, record)
        if product != BUILT_IN:
            assert projects.uninstall_record(prefix, BUILT_IN) == {}, (arguments, "record under the built-in name")


def test():
    with tempfile.TemporaryDirectory() as folder:
        setup_exe = projects.build(folder, PROJECT, FILES)
        for case in CASES:
            check_case(setup_exe, *case)


if __name__ == "__main__":
    harness.main_guard(test)
