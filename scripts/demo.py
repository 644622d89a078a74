#!/usr/bin/env python3
"""Runs the demo under Wine (called by demo.sh).

  demo.py install SETUP.exe   copies the setup (and its volume files) into a
                              fresh prefix, installs with /a and lists the
                              files and registry keys it created
  demo.py stub STUB.exe       runs the bare stub and shows its message
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "wine"))
import harness  # noqa: E402


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def show_boxes(result):
    for box in result.boxes:
        print("demo: the program showed a box \"%s\":" % box["caption"])
        for line in box["text"].replace("\r\n", "\n").split("\n"):
            print("    " + line)


def run_stub(stub):
    with harness.Prefix("demo") as prefix:
        installed = prefix.put_file(stub, r"C:\demo\vorlune-stub.exe")
        result = prefix.launch('"%s"' % installed, timeout=120)
    show_boxes(result)
    print("demo: the stub exited with code %s" % result.exit_code)
    return 0 if result.exit_code == 1 and not result.timed_out else 1


def run_install(setup):
    # Only the latest demo prefix is kept.
    root = os.path.join(harness.WINE_CACHE, "prefixes")
    for name in os.listdir(root) if os.path.isdir(root) else []:
        if name.startswith("demo-"):
            shutil.rmtree(os.path.join(root, name), ignore_errors=True)
    prefix = harness.Prefix("demo")
    try:
        folder = os.path.dirname(os.path.abspath(setup))
        base = os.path.splitext(os.path.basename(setup))[0]
        for name in os.listdir(folder):  # the setup and its volume files
            if name.startswith(base):
                prefix.put_file(os.path.join(folder, name), "C:\\demo\\" + name)
        before_files = files_under(prefix.drive_c)
        before_registry = prefix.registry()
        result = prefix.launch('"C:\\demo\\%s" /a' % os.path.basename(setup), timeout=300)
        after_registry = prefix.registry()
        created = sorted(files_under(prefix.drive_c) - before_files)
        show_boxes(result)
        print("demo: setup exited with code %s%s" % (result.exit_code, " (timed out)" if result.timed_out else ""))
        print("demo: files created under C:\\:")
        for path in created:
            if not path.startswith("harness-"):
                print("    C:\\" + path.replace("/", "\\"))
        for hive in ("HKLM\\Software", "HKCU\\Software"):
            for line in harness.Registry.diff(before_registry, after_registry, hive):
                if line.startswith("+["):
                    print("    registry " + line[1:])
    finally:
        # Kept for a look around: WINEPREFIX=<path> wine explorer
        prefix.close(keep=True)
    # The installer always exits with 1; a run that wrote nothing failed.
    if result.timed_out or result.exit_code != 1 or not [p for p in created if not p.startswith("harness-")]:
        print("demo: the installation did not complete")
        return 1
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("install", "stub"):
        print(__doc__)
        return 2
    program = sys.argv[2]
    if not os.path.isfile(program):
        print("demo: %s is missing (run make demo)" % program)
        return 1
    return run_install(program) if sys.argv[1] == "install" else run_stub(program)


if __name__ == "__main__":
    sys.exit(main())
