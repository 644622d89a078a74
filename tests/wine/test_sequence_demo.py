"""The demo product installed twice in automatic mode: the files land in the
installation folder, the uninstaller and Uninstall.DAT in its data folder,
and Install.LOG (always written for the demo) gets one section per run.
Exit code 1 both times."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

INSTALL_DIR = r"C:\Program Files\Vorlune Demo"


def test():
    with tempfile.TemporaryDirectory() as folder, harness.Prefix("sequence_demo") as prefix:
        setup = projects.put_setup(prefix, projects.build_demo(folder))
        for run in (1, 2):
            result = prefix.launch('"%s" /a' % setup, timeout=300)
            assert not result.timed_out, (run, result)
            assert result.exit_code == 1, (run, result)
            assert result.boxes == [], (run, result)
        prefix.wait_idle()
        for name in (r"demo.cmd", r"hello.cmd", r"docs\manual.txt", r"uninstall\Uninstall.exe",
                     r"uninstall\Uninstall.DAT"):
            assert os.path.isfile(prefix.unix_path(INSTALL_DIR + "\\" + name)), name
        with open(prefix.unix_path(INSTALL_DIR + r"\uninstall\Install.LOG"), "rb") as f:
            log = f.read().decode("cp1252")
        sections = log.split("\r\nInstallation log for: Vorlune Demo\r\n")
        assert sections[0] == "" and len(sections) == 3, repr(log[:400])
        assert "Install type: New\r\n" in sections[1], sections[1][:400]
        assert "Install location: %s\r\n" % INSTALL_DIR in sections[2], sections[2][:400]


if __name__ == "__main__":
    harness.main_guard(test)
