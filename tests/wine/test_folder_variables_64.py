"""Folder variables of a 64-bit installation: in a 64-bit prefix the 32-bit
program sees the " (x86)" program folders, the 64-bit bases drop it, and
with redirection switched off a file written to the system folder lands in
the real system32 instead of SysWOW64. A 32-bit prefix is the control."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def probe(prefix, *args):
    tool = prefix.put_file(harness.tool("folder_probe"), r"C:\probe\folder_probe.exe")
    result = prefix.run(tool, list(args), timeout=120)
    assert not result.timed_out and result.exit_code == 0, result
    return [line.rstrip("\r") for line in result.stdout.split("\n") if line.strip()]


def test():
    with harness.Prefix("folders64", arch="win64") as prefix:
        lines = probe(prefix, "/64", "%ProgramsDir%", "%CommonDir%", "/write", r"%SystemDir%\vorlune64.txt")
        assert lines[0] == "redirection off: yes", lines
        assert lines[1] == "wow64: yes", lines
        assert lines[2].lower() == r"64-bit common files base: c:\program files\common files", lines
        assert lines[3].lower() == r"64-bit program files base: c:\program files", lines
        # The variables themselves keep the looked-up 32-bit folders.
        assert lines[4].lower() == r"c:\program files (x86)", lines
        assert lines[5].lower() == r"c:\program files (x86)\common files", lines
        assert lines[6].startswith("wrote ") and lines[6].endswith(": yes"), lines
        assert os.path.exists(prefix.unix_path(r"C:\windows\system32\vorlune64.txt")), lines
        assert not os.path.exists(prefix.unix_path(r"C:\windows\syswow64\vorlune64.txt")), lines

        # Without the switch the same write is redirected.
        lines = probe(prefix, "/write", r"%SystemDir%\vorlune32.txt")
        assert lines[0].endswith(": yes"), lines
        assert os.path.exists(prefix.unix_path(r"C:\windows\syswow64\vorlune32.txt")), lines
        assert not os.path.exists(prefix.unix_path(r"C:\windows\system32\vorlune32.txt")), lines

    with harness.Prefix("folders32", arch="win32") as prefix:
        lines = probe(prefix, "/64", "%ProgramsDir%")
        assert lines[0] == "redirection off: no", lines  # a 32-bit Windows has no redirection
        assert lines[1] == "wow64: no", lines
        assert lines[4].lower() == r"c:\program files", lines


if __name__ == "__main__":
    harness.main_guard(test)
