"""A setup signed with osslsigncode (a certificate made here with openssl)
passes `osslsigncode verify`, installs, and writes an uninstaller that is a
well-formed PE: no certificate-table entry, no certificate bytes, a PE
checksum that matches its bytes. The uninstaller of an unsigned setup has a
matching checksum too. Both uninstallers still remove their product."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

PRODUCT = "Signed Test"
INSTALL_DIR = r"C:\Signed Test"
UNINSTALLER = INSTALL_DIR + r"\Uninstall.exe"
PROJECT = r"""
[product]
name = "Signed Test"

[folders]
install = 'C:\Signed Test'

[flags]
UninstallSupport = true
ShowProgressWindow = false

[[files]]
source = "payload/a.txt"
"""
FILES = {"payload/a.txt": "payload\r\n"}


def pe_fields(data):
    """(checksum field offset, stored checksum, certificate table entry)."""
    pe = int.from_bytes(data[0x3C:0x40], "little")
    assert data[pe:pe + 4] == b"PE\0\0"
    optional = pe + 24
    magic = int.from_bytes(data[optional:optional + 2], "little")
    directories = optional + (112 if magic == 0x20B else 96)
    count = int.from_bytes(data[directories - 4:directories], "little")
    entry = (0, 0)
    if count > 4:
        at = directories + 4 * 8
        entry = (int.from_bytes(data[at:at + 4], "little"), int.from_bytes(data[at + 4:at + 8], "little"))
    field = optional + 64
    return field, int.from_bytes(data[field:field + 4], "little"), entry


def pe_checksum(data, field):
    """The PE file checksum: 16-bit words folded, the field skipped, plus the length."""
    total = 0
    padded = data + (b"\0" if len(data) % 2 else b"")
    for i in range(0, len(padded), 2):
        if field <= i < field + 4:
            continue
        total += padded[i] | padded[i + 1] << 8
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def sign(folder, setup):
    key, cert, signed = (os.path.join(folder, n) for n in ("key.pem", "cert.pem", "signed.exe"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=Vorlune Test Signer"], check=True, capture_output=True, timeout=120)
    subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-n", PRODUCT, "-in", setup, "-out", signed],
                   check=True, capture_output=True, timeout=120)
    verified = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, signed], capture_output=True, timeout=120)
    assert verified.returncode == 0, verified.stdout.decode("utf-8", "replace")[-2000:]
    return signed, cert


def check_uninstaller(prefix, where):
    with open(prefix.unix_path(UNINSTALLER), "rb") as f:
        data = f.read()
    field, stored, entry = pe_fields(data)
    assert entry == (0, 0), (where, "certificate table entry left", entry)
    assert stored == pe_checksum(data, field), (where, hex(stored), hex(pe_checksum(data, field)))
    assert ".setup" not in harness.pe_header(prefix.unix_path(UNINSTALLER))["sections"], where
    return data


def install_and_remove(setup_exe, where):
    with harness.Prefix("signed_setup") as prefix:
        projects.install_silently(prefix, setup_exe, where)
        assert projects.read_text(prefix, INSTALL_DIR + r"\a.txt") == "payload\r\n", where
        data = check_uninstaller(prefix, where)
        quiet = projects.uninstall_record(prefix, PRODUCT)["QuietUninstallString"]
        result = prefix.launch(quiet, timeout=300)
        assert not result.timed_out and result.boxes == [], (where, projects.dialog_summary(result))
        assert projects.uninstall_record(prefix, PRODUCT) == {}, where
        assert not projects.exists(prefix, INSTALL_DIR), (where, projects.listing(prefix, INSTALL_DIR))
        return data


def test():
    with tempfile.TemporaryDirectory() as folder:
        setup = projects.build(folder, PROJECT, FILES)
        signed, _ = sign(folder, setup)
        with open(signed, "rb") as f:
            _, _, entry = pe_fields(f.read())
        assert entry[0] and entry[1], "osslsigncode wrote no certificate table"

        from_signed = install_and_remove(signed, "signed")
        from_plain = install_and_remove(setup, "unsigned")
        # The signature leaves nothing behind: both uninstallers are the same bytes.
        assert from_signed == from_plain, (len(from_signed), len(from_plain))


if __name__ == "__main__":
    harness.main_guard(test)
