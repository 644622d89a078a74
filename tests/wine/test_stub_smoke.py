"""The bare stub: a 32-bit GUI program that, holding no archive and given
no uninstall request, explains itself in a fatal box and exits with 1."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

NO_ARCHIVE_NOTICE = ("This program performs installations and uninstallations.\r\n"
                     "There is no installation archive present.\r\n"
                     "No Uninstallation parameters were specified.\r\n\r\n"
                     "You should not delete this program or execute it directly.")
IMAGE_FILE_MACHINE_I386 = 0x14C
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
PE32_MAGIC = 0x10B
# A setup with a 1 GiB file holds more than 2 GB at once.
IMAGE_FILE_LARGE_ADDRESS_AWARE = 0x20


def test():
    stub = harness.win_build_file("vorlune-stub.exe")
    header = harness.pe_header(stub)
    assert header["machine"] == IMAGE_FILE_MACHINE_I386, header
    assert header["magic"] == PE32_MAGIC, header
    assert header["subsystem"] == IMAGE_SUBSYSTEM_WINDOWS_GUI, header
    assert header["characteristics"] & IMAGE_FILE_LARGE_ADDRESS_AWARE, header
    assert ".setup" not in header["sections"], header

    with harness.Prefix("stub_smoke") as prefix:
        installed = prefix.put_file(stub, r"C:\stub\vorlune-stub.exe")
        result = prefix.launch('"%s"' % installed, answers=["ok"], timeout=120)
        assert not result.timed_out, result
        assert len(result.boxes) == 1, result
        box = result.boxes[0]
        assert box["caption"] == "FATAL ERROR - Vorlune Setup", box
        assert box["text"] == NO_ARCHIVE_NOTICE, box
        assert [b["id"] for b in box["buttons"]] == [1], box
        assert result.exit_code == 1, result


if __name__ == "__main__":
    harness.main_guard(test)
