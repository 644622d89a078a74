"""The harness itself: exact command lines, answered dialogs, exit codes,
time limits, the registry reader, screenshots, prefix isolation and where a
32-bit program's keys and files are stored in a 64-bit prefix."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def check_exact_command_line_and_answers(prefix):
    hello = prefix.put_file(harness.tool("hello"), r"C:\tools\hello.exe")
    # Quoting Wine would rewrite if it came through the Unix argv.
    command = '"%s"  a\\"b  "c d"\t/x:"y' % hello
    result = prefix.launch(command, answers=["ok", "no"], timeout=120)
    assert not result.timed_out, result
    assert [b["caption"] for b in result.boxes] == ["hello", "hello question"], result.boxes
    assert result.boxes[0]["text"] == "Command line: [%s]" % command, result.boxes[0]
    assert result.boxes[1]["text"] == "Continue?", result.boxes[1]
    assert result.boxes[1]["pressed"] == 7, result.boxes[1]
    assert result.exit_code == 47, result

    # Unanswered boxes get a safe default: OK, then No.
    result = prefix.launch('"%s"' % hello, timeout=120)
    assert [b["pressed"] for b in result.boxes] == [1, 7], result.boxes
    assert result.exit_code == 47, result


def check_time_limit(prefix):
    hello = prefix.put_file(harness.tool("hello"), r"C:\tools\hello.exe")
    result = prefix.launch('"%s" --hang' % hello, timeout=8)
    assert result.timed_out, result
    # The prefix is usable again afterwards.
    result = prefix.launch('"%s"' % hello, answers=["ok", "yes"], timeout=120)
    assert result.exit_code == 46, result


def check_registry(prefix):
    before = prefix.registry()
    r = prefix.run("reg", ["add", r"HKLM\Software\VorluneHarness\Sub", "/v", "Text", "/t", "REG_SZ",
                           "/d", 'a "quoted" \\ value', "/f"])
    assert r.exit_code == 0, r
    prefix.run("reg", ["add", r"HKCU\Software\VorluneHarness", "/v", "Count", "/t", "REG_DWORD",
                       "/d", "42", "/f"])
    prefix.run("reg", ["add", r"HKLM\Software\VorluneHarness", "/v", "List", "/t", "REG_MULTI_SZ",
                       "/d", r"one\0two", "/f"])
    after = prefix.registry()
    assert after.value(r"HKLM\Software\VorluneHarness\Sub", "text") == 'a "quoted" \\ value'
    assert after.value(r"HKEY_CURRENT_USER\software\vorluneharness", "Count") == 42
    assert after.value(r"HKLM\Software\VorluneHarness", "List") == ["one", "two"]
    assert after.subkeys(r"HKLM\Software\VorluneHarness") == ["Sub"]
    assert before.get(r"HKLM\Software\VorluneHarness\Sub", "Text") is None
    diff = harness.Registry.diff(before, after, r"HKLM\Software\VorluneHarness")
    assert any(line.startswith("+[HKEY_LOCAL_MACHINE\\Software\\VorluneHarness\\Sub]") for line in diff), diff
    # Values that Wine itself wrote at boot are readable too.
    assert after.value(r"HKLM\Software\Microsoft\Windows NT\CurrentVersion", "CurrentVersion")
    assert "VorluneHarness" in prefix.reg_query(r"HKCU\Software\VorluneHarness")


def check_isolation_and_screenshot(prefix):
    users = os.path.join(prefix.drive_c, "users")
    for user in os.listdir(users):
        for folder in ("Desktop", "Documents"):
            path = os.path.join(users, user, folder)
            assert not os.path.islink(path), path
    hello = prefix.put_file(harness.tool("hello"), r"C:\tools\hello.exe")
    running = prefix.start_launch('"%s"' % hello, answers=["ok", "yes"], timeout=120)
    # The launcher answers the first box quickly; the screen must show something.
    png = os.path.join(tempfile.mkdtemp(), "screen.png")
    prefix.screenshot(png)
    assert os.path.getsize(png) > 0
    result = running.wait()
    assert result.exit_code == 46, result
    assert os.path.isfile(prefix.unix_path(r"c:\TOOLS\Hello.exe"))


# Keys a 32-bit program writes to: the 64-bit prefix stores some of them
# elsewhere (Wow6432Node), and wow_key must name the place Wine chose.
WOW_KEYS = (r"HKCR\.vorluneharness", r"HKCR\CLSID\{5B0F6A1E-8C2D-4E3F-9A7B-1C2D3E4F5A6B}",
            r"HKLM\Software\VorluneHarness\Wow", r"HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs",
            r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts", r"HKCU\Software\VorluneHarness\Wow")


def check_wow_view(prefix):
    for key in WOW_KEYS:
        result = prefix.run(prefix.reg32, ["add", key, "/v", "Wow32", "/d", prefix.arch, "/f"])
        assert result.exit_code == 0, (key, result)
    registry = prefix.registry()
    for key in WOW_KEYS:
        stored = prefix.wow_key(key)
        assert registry.value(stored, "Wow32") == prefix.arch, (prefix.arch, key, stored)
        if stored != harness.Registry.normalize(key):
            assert registry.value(key, "Wow32") is None, (prefix.arch, key)
    # A file a 32-bit program writes to the system folder.
    result = prefix.run(prefix.wow_path(r"C:\windows\system32\cmd.exe"),
                        ["/c", r"echo wow>C:\windows\system32\vorlune_wow.txt"])
    assert result.exit_code == 0, result
    assert os.path.isfile(prefix.unix_path(prefix.wow_path(r"C:\windows\system32\vorlune_wow.txt"))), prefix.arch
    expected = r"C:\Program Files (x86)" if prefix.arch == "win64" else r"C:\Program Files"
    assert prefix.program_files == expected, prefix.program_files


def test():
    with harness.Prefix("harness") as prefix:
        check_exact_command_line_and_answers(prefix)
        check_time_limit(prefix)
        check_registry(prefix)
        check_isolation_and_screenshot(prefix)
        check_wow_view(prefix)
    with harness.Prefix("harness64", arch="win64") as prefix:
        check_wow_view(prefix)


if __name__ == "__main__":
    harness.main_guard(test)
