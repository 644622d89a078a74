"""A program that reads address 0 with the installation's crash hook
installed leaves the crash report in Install.LOG and shows nothing."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def test():
    with harness.Prefix("crash_report") as prefix:
        folder = prefix.unix_path("C:\\crashtest")
        os.makedirs(folder, exist_ok=True)
        program = prefix.put_file(harness.tool("crash_test"), "C:\\tools\\crash_test.exe")
        result = prefix.run(prefix.unix_path(program), ["C:\\crashtest"], timeout=180)
        assert not result.timed_out, result
        assert "crashing now" in result.stdout, result.stdout
        log_path = os.path.join(folder, "Install.LOG")
        assert os.path.exists(log_path), "no Install.LOG; stderr:\n" + result.stderr
        with open(log_path, "rb") as f:
            log = f.read().decode("cp1252")
        print(log)
        assert log.startswith("\r\nInstallation log for: Crash Test\r\n"), log[:200]
        assert "Install type: New\r\n" in log
        assert "\r\ncrash_test started\r\n" in log
        assert "\r\nINSTALLER CRASHED!\r\nDescription: Illegal memory access.\r\n" in log
        assert "Product: Vorlune Setup 20.0\r\n" in log
        assert "Module: crash_test.exe\r\n" in log
        assert "Exception code: C0000005\r\n" in log
        assert "Read/write: read\r\nMemory address: 00000000\r\n" in log
        assert "\r\nOS: Windows " in log
        assert "\r\nCPU Registers:\r\nFlags: " in log
        modules = log.split("\r\n\r\nModules:\r\n", 1)
        assert len(modules) == 2, "no module list"
        lines = modules[1].split("\r\n\r\nCall Stack:\r\n", 1)[0].split("\r\n")
        module_lines = [line for line in lines if line]
        assert any(line.lower().endswith("crash_test.exe") for line in module_lines), module_lines
        assert any("kernel32.dll" in line.lower() for line in module_lines), module_lines
        bases = [int(line.split()[0], 16) for line in module_lines]
        assert bases == sorted(bases), "modules not sorted by base address"
        stack = log.split("\r\nCall Stack:\r\n", 1)[1]
        assert "CRASH_TEST.EXE" in stack, stack


if __name__ == "__main__":
    harness.main_guard(test)
