#!/usr/bin/env python3
"""Install time under Wine: our setup (/a) against an NSIS setup (/S) and
against a plain copy of the same tree, all in the same Wine prefix.

Uses the setups that bench/build_vs_nsis.py left in $VORLUNE_BENCH_DIR
(default /tmp/vorlune-bench): ours.exe and nsis-zlib.exe (run that first).
Each installer is timed from start to the end of its last process; the
installed tree is then compared with the payload (file count and bytes), so
a setup that installs nothing or only part of the files is reported as such
instead of looking fast. The plain copy (`xcopy /E` from a copy of the
payload inside the prefix) is the physical limit. Wine's own start-up,
measured with `cmd /c exit`, is printed too, and the ratios are given with
it included.
Target: our time at most 0.7 of NSIS's. Also prints our stub's size against
NSIS's zlib stub.

  bench/install_vs_nsis.py [--rounds N] [--stub PATH]

Needs the win build's launcher (tests/wine/harness.py; $VORLUNE_WIN_BUILD,
default build/win), Wine and Xvfb.
"""

import argparse
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "wine"))
import bench_payload as bp  # noqa: E402
import harness  # noqa: E402

OURS_DIR = r"C:\BenchOurs"
NSIS_DIR = r"C:\BenchNsis"
COPY_DIR = r"C:\BenchCopy"
SOURCE_COPY = r"C:\BenchSource"


def tree_stats(root):
    files = total = 0
    for dirpath, _, names in os.walk(root):
        for n in names:
            files += 1
            total += os.path.getsize(os.path.join(dirpath, n))
    return files, total


def timed_run(prefix, what, start):
    t0 = time.monotonic()
    result = start()
    prefix.wait_idle(timeout=1800)
    elapsed = time.monotonic() - t0
    if result.timed_out:
        raise SystemExit("%s timed out: %r" % (what, result))
    return elapsed


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--rounds", type=int, default=1, help="installs per tool; the fastest counts")
    ap.add_argument("--stub", default=bp.find_stub())
    args = ap.parse_args()
    work = bp.WORK_DIR
    ours = os.path.join(work, "ours.exe")
    nsis = os.path.join(work, "nsis-zlib.exe")
    for f in (ours, nsis):
        if not os.path.exists(f):
            sys.exit("%s missing: run bench/build_vs_nsis.py first" % f)
    payload, files, total = bp.stage_payload()
    print("payload: %d files, %d bytes (%.1f MiB)" % (files, total, total / 1048576.0))

    with harness.Prefix("bench_install") as prefix:
        prefix.put_file(ours, r"C:\bench\ours.exe")
        prefix.put_file(nsis, r"C:\bench\nsis-zlib.exe")
        shutil.copytree(payload, prefix.unix_path(SOURCE_COPY))

        def clear(folder):
            shutil.rmtree(prefix.unix_path(folder), ignore_errors=True)

        runs = [
            ("wine start-up (cmd /c exit)", None,
             lambda: prefix.run("cmd", ["/c", "exit"], timeout=600)),
            ("plain copy (xcopy /E)", COPY_DIR,
             lambda: prefix.run("cmd", ["/c", "xcopy", SOURCE_COPY, COPY_DIR, "/E", "/I", "/Q", "/Y"],
                                timeout=1800)),
            ("ours (/a)", OURS_DIR,
             lambda: prefix.launch(r'"C:\bench\ours.exe" /a', timeout=1800)),
            ("NSIS zlib (/S)", NSIS_DIR,
             lambda: prefix.run(r"C:\bench\nsis-zlib.exe", ["/S", "/D=" + NSIS_DIR], timeout=1800)),
        ]
        results = []
        for label, folder, start in runs:
            best = None
            for _ in range(max(1, args.rounds)):
                if folder:
                    clear(folder)
                secs = timed_run(prefix, label, start)
                best = secs if best is None else min(best, secs)
            got = tree_stats(prefix.unix_path(folder)) if folder else None
            results.append((label, best, got))

    base = results[0][1]
    times = {label: secs for label, secs, _ in results}
    print("\n%-30s %9s %12s %8s %14s" % ("run", "seconds", "minus start", "files", "bytes"))
    for label, secs, got in results:
        if got is None:
            print("%-30s %9.2f" % (label, secs))
            continue
        mark = "" if got == (files, total) else "   <- not the whole payload (%d of %d files)" % (got[0], files)
        print("%-30s %9.2f %12.2f %8d %14d%s" % (label, secs, secs - base, got[0], got[1], mark))
    ours_t, nsis_t, copy_t = times["ours (/a)"], times["NSIS zlib (/S)"], times["plain copy (xcopy /E)"]
    complete = results[2][2] == (files, total)
    print("\nours / NSIS: %.3f (target <= 0.7)%s" % (ours_t / nsis_t, "" if complete else
          "  [our setup did not install the whole payload: the figure is not meaningful yet]"))
    print("ours / plain copy: %.3f   NSIS / plain copy: %.3f" % (ours_t / copy_t, nsis_t / copy_t))
    nsis_stub = bp.nsis_stub()
    if args.stub and os.path.exists(args.stub) and nsis_stub:
        a, b = os.path.getsize(args.stub), os.path.getsize(nsis_stub)
        print("stub: ours %d bytes (%s), NSIS %d bytes (%s): %.2fx" % (a, args.stub, b, nsis_stub, a / float(b)))


if __name__ == "__main__":
    main()
