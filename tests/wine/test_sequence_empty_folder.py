"""Folders the installation left empty are removed at the end: a product
whose every file is skipped (rule "if-exists" with no file there), one with
no files at all and one whose files all go to another folder leave no
installation folder and no data folder behind; a product that installs a
file keeps its folder. The shared folder, created and removed in the same
way, leaves nothing in the working folder either. Exit code 1."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

INSTALL_DIR = projects.PROGRAM_FILES + r"\Empty Test"
WORK_DIR = r"C:\work"
HEAD = """
[product]
name = "Empty Test"

[folders]
data_subfolder = "data"
"""
SKIPPED = HEAD + """
[[files]]
source = "payload.txt"
rule = "if-exists"
"""
ELSEWHERE = HEAD + """
[[files]]
source = "payload.txt"
destination = "folder"
folder = "C:\\\\Elsewhere"
"""
INSTALLED = HEAD + """
[[files]]
source = "payload.txt"
"""

CASES = [
    # (project, files left in the installation folder (None: no folder), other file expected)
    (SKIPPED, None, None),
    (HEAD, None, None),
    (ELSEWHERE, None, r"C:\Elsewhere\payload.txt"),
    (INSTALLED, ["payload.txt"], None),
]


def test():
    with tempfile.TemporaryDirectory() as folder:
        for index, (project_text, left, other) in enumerate(CASES):
            case_folder = os.path.join(folder, "case%d" % index)
            os.makedirs(case_folder)
            setup_exe = projects.build(case_folder, project_text, {"payload.txt": "payload"})
            with harness.Prefix("sequence_empty_folder") as prefix:
                setup = projects.put_setup(prefix, setup_exe)
                os.makedirs(prefix.unix_path(WORK_DIR))
                result = prefix.launch('"%s" /a' % setup, folder=WORK_DIR, timeout=300)
                where = (index, result)
                assert not result.timed_out, where
                assert result.exit_code == 1, where
                assert result.boxes == [], (index, projects.dialog_summary(result))
                assert projects.listing(prefix, INSTALL_DIR) == left, (index, projects.listing(prefix, INSTALL_DIR))
                if left is None:
                    assert not projects.exists(prefix, INSTALL_DIR), index
                else:
                    assert not projects.exists(prefix, INSTALL_DIR + r"\data"), (index, "empty data folder kept")
                if other:
                    assert projects.read_text(prefix, other) == "payload", (index, other)
                assert os.listdir(prefix.unix_path(WORK_DIR)) == [], (index, os.listdir(prefix.unix_path(WORK_DIR)))
                # Program Files itself is never removed.
                assert projects.exists(prefix, projects.PROGRAM_FILES), index


if __name__ == "__main__":
    harness.main_guard(test)
