"""/r: the program is started after a clean installation and not after one
that left a problem line in the log (here an association of an extension
that names no file type and has no key to take one from). Either way the
log says "Launch on exit: ..." and the run ends with exit code 1. The
program is cmd writing a marker file; back-quotes in the value stand for
double quotes."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

INSTALL_DIR = projects.PROGRAM_FILES + r"\Exit Test"
MARKER = r"C:\marker.txt"
PROBLEM_LINE = 'Association failed/key inaccessible:  ".w12none".\r\n'
PROJECT = """
[product]
name = "Exit Test"

[flags]
AlwaysWriteLog = true

[[files]]
source = "payload.txt"
%s
"""
CLEAN = PROJECT % ""
WITH_PROBLEM = PROJECT % """
[[associations]]
extension = ".w12none"
"""

CASES = [
    # (project, /r value as typed, the program as logged, marker text or None)
    (CLEAN, r"cmd /c echo ran>C:\marker.txt", r"cmd /c echo ran>C:\marker.txt", "ran\r\n"),
    (CLEAN, r"cmd /c echo `quoted text`>C:\marker.txt", r'cmd /c echo "quoted text">C:\marker.txt',
     '"quoted text"\r\n'),
    (WITH_PROBLEM, r"cmd /c echo ran>C:\marker.txt", r"cmd /c echo ran>C:\marker.txt", None),
    (CLEAN, None, None, None),
]


def test():
    with tempfile.TemporaryDirectory() as folder:
        built = {}
        for index, (project_text, value, logged, marker) in enumerate(CASES):
            if project_text not in built:
                case_folder = os.path.join(folder, "p%d" % len(built))
                os.makedirs(case_folder)
                built[project_text] = projects.build(case_folder, project_text, {"payload.txt": "payload"})
            where = (index, value)
            with harness.Prefix("sequence_run_on_exit") as prefix:
                setup = projects.put_setup(prefix, built[project_text])
                command = '"%s" /a' % setup + (' /r:"%s"' % value if value is not None else "")
                result = prefix.launch(command, timeout=300)
                assert not result.timed_out, (where, result)
                assert result.exit_code == 1, (where, result)
                prefix.wait_idle()  # the started program has ended too

                assert projects.read_text(prefix, INSTALL_DIR + r"\payload.txt") == "payload", where
                log = projects.read_text(prefix, INSTALL_DIR + r"\Install.LOG")
                assert log is not None, (where, projects.listing(prefix, INSTALL_DIR))
                if logged is None:
                    assert "Launch on exit:" not in log, (where, log)
                else:
                    assert "Launch on exit: %s\r\n" % logged in log, (where, log)
                assert (PROBLEM_LINE in log) == (project_text == WITH_PROBLEM), (where, log)
                assert projects.read_text(prefix, MARKER) == marker, (where, log)


if __name__ == "__main__":
    harness.main_guard(test)
