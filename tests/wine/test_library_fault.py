"""Internal faults of an installation under Wine, built like the stub (no
exceptions): an out-of-range std::vector::at (the standard library's fault,
routed by the stub's terminate.cpp) and an out-of-range checked access of
the core library each show the fatal box, leave the report in Install.LOG
and end with exit code 1. Before the installation folder is known, the box
still comes but no Install.LOG is written, not even in the current folder."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SOURCE_DIR = os.environ.get("VORLUNE_SOURCE_DIR",
                            os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def library_line(function):
    """Line of the stub's routing routine for one of the library's faults."""
    with open(os.path.join(SOURCE_DIR, "driver", "stub", "terminate.cpp")) as f:
        for number, line in enumerate(f, 1):
            if "void %s(" % function in line:
                return number
    raise AssertionError("no %s in terminate.cpp" % function)


CASES = [
    # (folder, kind, index, box text)
    (r"C:\Faults\library", "library", 5,
     "Internal Fatal Error\r\nModule: stdlib\r\nLine: %d" % library_line("__throw_out_of_range_fmt")),
    (r"C:\Faults\checked", "checked", 3, "Vector<int>[3]\r\nmax_index = 2"),
    (r"C:\Faults\negative", "checked", -1, "Vector<int>[-1]\r\nmax_index = 2"),
    ("-", "library", 9,
     "Internal Fatal Error\r\nModule: stdlib\r\nLine: %d" % library_line("__throw_out_of_range_fmt")),
]


def test():
    with harness.Prefix("library_fault") as prefix:
        program = prefix.put_file(harness.tool("library_fault"), r"C:\tools\library_fault.exe")
        cwd = prefix.unix_path(r"C:\cwd")
        os.makedirs(cwd, exist_ok=True)
        for folder, kind, index, text in CASES:
            if folder != "-":
                os.makedirs(prefix.unix_path(folder), exist_ok=True)
            result = prefix.launch('"%s" %s %s %d' % (program, folder, kind, index), answers=["ok"],
                                   folder=r"C:\cwd", timeout=180)
            label = "%s %s %d" % (folder, kind, index)
            assert not result.timed_out, (label, result)
            assert result.exit_code == 1, (label, result, result.stdout, result.stderr)
            assert len(result.boxes) == 1, (label, result.boxes)
            box = result.boxes[0]
            assert box["caption"] == "FATAL ERROR - Vorlune Setup", (label, box)
            assert box["text"].replace("\r\n", "\n") == text.replace("\r\n", "\n"), (label, box)
            assert os.listdir(cwd) == [], (label, os.listdir(cwd))
            if folder == "-":
                continue
            log_path = os.path.join(prefix.unix_path(folder), "Install.LOG")
            assert os.path.exists(log_path), (label, "no Install.LOG", result.stderr)
            with open(log_path, "rb") as f:
                log = f.read().decode("cp1252")
            print(log)
            assert log.startswith("\r\nInstallation log for: Fault Test\r\n"), log[:200]
            assert "Install type: New\r\n" in log, log
            assert "Install location: %s\r\n" % folder in log, log
            assert "\r\nlibrary_fault started\r\n" in log, log
            assert log.endswith("\r\nINSTALLER CRASHED!\r\n" + text + "\r\n"), log


if __name__ == "__main__":
    harness.main_guard(test)
