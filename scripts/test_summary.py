#!/usr/bin/env python3
"""Adds up CTest's JUnit files in a folder into one line:
"SUMMARY: N passed, N failed" (", N skipped" when some were skipped).

A build step that failed (BUILD_FAILED file written by the Makefile) or a
build folder that ctest could not run (a *.missing file, or a log without
a JUnit file) counts as one failure each, so the line never hides them.
Exit code 0 only when nothing failed and at least one test passed."""
import glob
import os
import sys
import xml.etree.ElementTree as ElementTree


def count(results):
    passed = failed = skipped = 0
    failures = []
    for path in sorted(glob.glob(os.path.join(results, "*.xml"))):
        try:
            root = ElementTree.parse(path).getroot()
        except ElementTree.ParseError:
            failed += 1
            failures.append("%s: unreadable results" % os.path.basename(path))
            continue
        for case in root.iter("testcase"):
            status = case.get("status", "run")
            if case.find("failure") is not None or case.find("error") is not None or status == "fail":
                failed += 1
                failures.append(case.get("name", "?"))
            elif case.find("skipped") is not None or status in ("notrun", "disabled"):
                skipped += 1
            else:
                passed += 1
    for path in sorted(glob.glob(os.path.join(results, "*.log"))):
        if not os.path.exists(path[:-4] + ".xml"):
            failed += 1
            failures.append("%s: ctest wrote no results" % os.path.basename(path)[:-4])
    for path in sorted(glob.glob(os.path.join(results, "*.missing")) +
                       glob.glob(os.path.join(results, "BUILD_FAILED*"))):
        failed += 1
        with open(path) as f:
            failures.append(f.read().strip() or os.path.basename(path))
    return passed, failed, skipped, failures


def main():
    results = sys.argv[1] if len(sys.argv) > 1 else "build/test-results"
    passed, failed, skipped, failures = count(results)
    for name in failures:
        print("FAILED: %s" % name)
    line = "SUMMARY: %d passed, %d failed" % (passed, failed)
    if skipped:
        line += ", %d skipped" % skipped
    print(line)
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
