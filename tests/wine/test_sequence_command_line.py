"""The stub started with exact command lines: accepted switches reach the
archive lookup (the bare stub then shows its notice), bad ones end in the
usage text - the uninstaller's, since a stub without archive can only
uninstall. With /a on a bad line no box waits for an answer. Exit code 1 on
every path."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

NOTICE_LINE = "There is no installation archive present."
USAGE_TAIL = "/u:\"name\"\tUninstall product by name."

CASES = [
    # (arguments, how the box text begins (None: no box at all), whether it is the usage text)
    (r'/a /d:"C:\My Dir"', "This program performs installations", False),
    ('/n:"Name"', "This program performs installations", False),
    ("/u", "Product name required\r\n\r\nUsage:\r\nsetup.exe [/a] /u:\"name\"\r\n", True),
    ("/zap", "Illegal command line atom:\nzap\r\n\r\nUsage:\r\nsetup.exe [/a] /u:\"name\"\r\n", True),
    ("/a /zap", None, True),
]


def test():
    stub = harness.win_build_file("vorlune-stub.exe")
    with harness.Prefix("sequence_command_line") as prefix:
        path = prefix.put_file(stub, r"C:\stub\setup.exe")
        for arguments, begins, usage in CASES:
            result = prefix.launch('"%s" %s' % (path, arguments), answers=["ok"], timeout=120)
            assert not result.timed_out, (arguments, result)
            assert result.exit_code == 1, (arguments, result)
            if begins is None:
                assert result.boxes == [], (arguments, result)
                continue
            assert len(result.boxes) == 1, (arguments, result)
            box = result.boxes[0]
            assert box["caption"] == "FATAL ERROR - Vorlune Setup", (arguments, box)
            assert box["text"].startswith(begins), (arguments, box["text"])
            if usage:
                assert box["text"].endswith(USAGE_TAIL), (arguments, box["text"])
            else:
                assert NOTICE_LINE in box["text"], (arguments, box["text"])


if __name__ == "__main__":
    harness.main_guard(test)
