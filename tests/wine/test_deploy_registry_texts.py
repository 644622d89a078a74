"""Text values are written with their terminating zero, empty ones too:
the empty TaskbarText and TitleFont of the uninstall record and an
author's empty-looking values are read back by Wine's `reg query` (which
fails on a text of no bytes at all), and the saved registry holds their
terminators. An expandable text keeps its kind."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

PRODUCT = "Registry Text Test"
RECORD = projects.UNINSTALL_KEY + "\\" + PRODUCT
VENDOR_KEY = r"HKCU\Software\Vorlune Registry Test"
PROJECT = r"""
[product]
name = "Registry Text Test"

[folders]
install = 'C:\Registry Text Test'

[flags]
UninstallSupport = true
ShowProgressWindow = false

[[registry]]
path = 'HKCU\Software\Vorlune Registry Test\Path'
type = "expand"
data = '%InstallDir%\bin'

[[registry]]
path = 'HKCU\Software\Vorlune Registry Test\Name'
data = "x"

[[files]]
source = "payload/a.txt"
"""
FILES = {"payload/a.txt": "payload\r\n"}


def queried(prefix, key):
    """{value name: (type, data)} as `reg query` prints them; fails when reg does."""
    result = prefix.run("reg", ["query", key], timeout=120)
    assert result.exit_code == 0, (key, result.exit_code, result.stdout[-1000:], result.stderr[-1000:])
    values = {}
    for line in result.stdout.splitlines():
        parts = line.strip().split(None, 2) if line.startswith("    ") else []
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
    return values


def test():
    with tempfile.TemporaryDirectory() as folder:
        setup_exe = projects.build(folder, PROJECT, FILES)
        with harness.Prefix("registry_texts") as prefix:
            projects.install_silently(prefix, setup_exe)

            record = queried(prefix, RECORD)
            for name in ("TaskbarText", "TitleFont"):
                assert record.get(name) == ("REG_SZ", ""), (name, record.get(name), sorted(record))
            assert record.get("DisplayName") == ("REG_SZ", PRODUCT), record.get("DisplayName")
            vendor = queried(prefix, VENDOR_KEY)
            assert vendor.get("Path") == ("REG_EXPAND_SZ", r"C:\Registry Text Test\bin"), vendor
            assert vendor.get("Name") == ("REG_SZ", "x"), vendor

            # The stored data end in the (UTF-16) terminator; the empty texts
            # are just that.
            registry = prefix.registry()
            for key, name, text in ((RECORD, "TaskbarText", ""), (RECORD, "TitleFont", ""),
                                    (RECORD, "DisplayName", PRODUCT), (VENDOR_KEY, "Name", "x")):
                value = registry.get(key, name)
                assert value.type == harness.REG_SZ, (key, name, value)
                assert value.raw == (text + "\0").encode("utf-16-le"), (key, name, value.raw)


if __name__ == "__main__":
    harness.main_guard(test)
