"""Unattended removal with the whole switch quoted, as launchers write it:
`Uninstall.exe /a "/u:Product Name"` removes the product without a box.
A command line the uninstaller cannot read shows the uninstaller's usage
text (its own switches, not the installer's, which a setup still shows); with /a anywhere on that line
no box is shown - the text goes to the standard error handle - and the
uninstaller ends at once instead of waiting for somebody to close it."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

PRODUCT = "Quoted Switch Test"
INSTALL_DIR = r"C:\Quoted Switch Test"
UNINSTALLER = INSTALL_DIR + r"\Uninstall.exe"
PROJECT = r"""
[product]
name = "Quoted Switch Test"

[folders]
install = 'C:\Quoted Switch Test'

[flags]
UninstallSupport = true
ShowProgressWindow = false

[[files]]
source = "payload/a.txt"
"""
FILES = {"payload/a.txt": "payload\r\n"}
UNINSTALL_USAGE = 'Uninstall.exe [/a] /u:"name"'


def install(prefix, setup_exe):
    setup = projects.put_setup(prefix, setup_exe)
    # A setup (it has its archive) keeps the installer's usage text.
    result = prefix.launch('"%s" /zap' % setup, answers=["ok"], timeout=120)
    assert not result.timed_out and len(result.boxes) == 1, result
    assert 'setup.exe [/a] [/b1:"commands"]' in result.boxes[0]["text"], result.boxes[0]["text"]
    result = prefix.launch('"%s" /a' % setup, timeout=300)
    assert not result.timed_out and result.boxes == [], projects.dialog_summary(result)
    assert projects.uninstall_record(prefix, PRODUCT)


def test():
    with tempfile.TemporaryDirectory() as folder:
        setup_exe = projects.build(folder, PROJECT, FILES)
        with harness.Prefix("quoted_switch") as prefix:
            install(prefix, setup_exe)

            # A bad line, watched: the uninstaller's usage in the fatal box.
            result = prefix.launch('"%s" /u' % UNINSTALLER, answers=["ok"], timeout=120)
            assert not result.timed_out and len(result.boxes) == 1, result
            text = result.boxes[0]["text"]
            assert text.startswith("Product name required") and UNINSTALL_USAGE in text, text
            assert "/b1:" not in text, text

            # The same with /a, unwatched: no box, the process ends by itself
            # (the harness would time out on a box nobody answers).
            for line in ('"%s" /a /u' % UNINSTALLER, '"%s" "/u:%s" /zap /a' % (UNINSTALLER, PRODUCT)):
                result = prefix.launch(line, timeout=120)
                assert not result.timed_out and result.boxes == [] and result.exit_code == 1, (line, result)
            assert projects.uninstall_record(prefix, PRODUCT), "a refused line removed nothing"

            # Started by Wine with the test's pipes as its standard handles,
            # the text reaches the caller.
            run = prefix.run(UNINSTALLER, ["/a", "/zap"], timeout=120)
            assert "Illegal command line atom:" in run.stderr and UNINSTALL_USAGE in run.stderr, run.stderr[-2000:]

            # The whole switch quoted is the switch: the removal finishes
            # unattended.
            result = prefix.launch('"%s" /a "/u:%s"' % (UNINSTALLER, PRODUCT), timeout=300)
            assert not result.timed_out and result.boxes == [], (result, projects.dialog_summary(result))
            assert projects.uninstall_record(prefix, PRODUCT) == {}
            assert not projects.exists(prefix, INSTALL_DIR + r"\a.txt")


if __name__ == "__main__":
    harness.main_guard(test)
