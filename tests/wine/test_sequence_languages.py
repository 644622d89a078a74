"""The language page: a product with one language never shows it; with two
it is the first dialog of an interactive run, and in automatic mode it is
not shown at all (the box watcher sees no dialog). Every run installs the
files. Exit code 1."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

INSTALL_DIR = projects.PROGRAM_FILES + r"\Language Test"
LANGUAGE_CAPTION = "Choose Your Language"
NEXT = 1001
COMPLETION_CAPTION = "Installation complete"
PROJECT = """
[product]
name = "Language Test"

[flags]
NoGreetingPage = true
ShowFolderPage = false

[languages]
include = %s

[[files]]
source = "payload.txt"
"""

CASES = [
    # (languages, automatic, answers, dialog captions expected in order)
    (["English"], True, [], []),
    (["English", "Deutsch"], True, [], []),
    # Interactive: the completion notice is the only other dialog.
    (["English"], False, [], [COMPLETION_CAPTION]),
    (["English", "Deutsch"], False, [NEXT], [LANGUAGE_CAPTION, COMPLETION_CAPTION]),
]


def toml_list(names):
    return "[" + ", ".join('"%s"' % n for n in names) + "]"


def test():
    with tempfile.TemporaryDirectory() as folder:
        for languages, automatic, answers, captions in CASES:
            case_folder = os.path.join(folder, "-".join(languages))
            os.makedirs(case_folder, exist_ok=True)
            setup_exe = projects.build(case_folder, PROJECT % toml_list(languages), {"payload.txt": "payload"})
            with harness.Prefix("sequence_languages") as prefix:
                setup = projects.put_setup(prefix, setup_exe)
                command = '"%s"%s' % (setup, " /a" if automatic else "")
                result = prefix.launch(command, answers=answers, timeout=300)
                where = (languages, automatic, result)
                assert not result.timed_out, where
                assert result.exit_code == 1, where
                assert [b["caption"] for b in result.boxes] == captions, (languages, automatic,
                                                                         projects.dialog_summary(result))
                if not automatic:
                    assert "installed successfully" in result.boxes[-1]["text"], where
                assert projects.read_text(prefix, INSTALL_DIR + r"\payload.txt") == "payload", where


if __name__ == "__main__":
    harness.main_guard(test)
