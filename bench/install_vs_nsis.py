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
The tools run in turn, one install each per round (A B A B ...), and the
median of the rounds counts, so that a machine whose speed drifts during
the run does not favour whichever tool ran first.
Targets: our time at most 0.7 of NSIS's and at most the plain copy's. Also
prints our stub's size against NSIS's zlib stub.

  bench/install_vs_nsis.py [--rounds N] [--stub PATH] [--also LABEL=SETUP ...]

--also adds further setups of ours to the same rounds (an earlier build, to
show a change's effect beside the machine's noise).

Needs the win build's launcher (tests/wine/harness.py; $VORLUNE_WIN_BUILD,
default build/win), Wine and Xvfb.
"""

import argparse
import os
import shutil
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "wine"))
import bench_payload as bp  # noqa: E402
import harness  # noqa: E402

START_LABEL = "wine start-up (cmd /c exit)"
COPY_LABEL = "plain copy (xcopy /E)"
OURS_LABEL = "ours (/a)"
NSIS_LABEL = "NSIS zlib (/S)"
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


def measure(rounds, extra=()):
    """Runs every tool once per round, in turn (A B C A B C ...), so that a
    machine whose speed drifts during the run slows all of them alike.
    `extra`: (label, setup) pairs of further setups of ours, e.g. an
    earlier build to compare with. Returns the payload's (files, bytes) and
    [(label, [seconds per round], (files, bytes) installed or None)]."""
    work = bp.WORK_DIR
    ours = os.path.join(work, "ours.exe")
    nsis = os.path.join(work, "nsis-zlib.exe")
    for f in [ours, nsis] + [path for _, path in extra]:
        if not os.path.exists(f):
            sys.exit("%s missing: run bench/build_vs_nsis.py first" % f)
    payload, files, total = bp.stage_payload()

    with harness.Prefix("bench_install") as prefix:
        prefix.put_file(nsis, r"C:\bench\nsis-zlib.exe")
        shutil.copytree(payload, prefix.unix_path(SOURCE_COPY))

        # Started as NSIS is, by `wine program switch`: the harness's
        # launcher (which answers dialog boxes) would add its own process
        # and its polling to our time only.
        def ours_run(path, number):
            exe = prefix.put_file(path, r"C:\bench\ours%d.exe" % number)
            return lambda: prefix.run(exe, ["/a"], timeout=1800)

        runs = [
            (START_LABEL, None, lambda: prefix.run("cmd", ["/c", "exit"], timeout=600)),
            (COPY_LABEL, COPY_DIR,
             lambda: prefix.run("cmd", ["/c", "xcopy", SOURCE_COPY, COPY_DIR, "/E", "/I", "/Q", "/Y"],
                                timeout=1800)),
            (OURS_LABEL, OURS_DIR, ours_run(ours, 0)),
            (NSIS_LABEL, NSIS_DIR,
             lambda: prefix.run(r"C:\bench\nsis-zlib.exe", ["/S", "/D=" + NSIS_DIR], timeout=1800)),
        ]
        for number, (label, path) in enumerate(extra, 1):
            runs.append((label, OURS_DIR, ours_run(path, number)))
        times = {label: [] for label, _, _ in runs}
        got = {}
        for _ in range(max(1, rounds)):
            for label, folder, start in runs:
                if folder:
                    shutil.rmtree(prefix.unix_path(folder), ignore_errors=True)
                times[label].append(timed_run(prefix, label, start))
                if folder:
                    got[label] = tree_stats(prefix.unix_path(folder))
    return (files, total), [(label, times[label], got.get(label)) for label, _, _ in runs]


def report(payload, results, stub=None):
    """Prints the table and the ratios; returns {label: median seconds}."""
    files, total = payload
    print("payload: %d files, %d bytes (%.1f MiB)" % (files, total, total / 1048576.0))
    medians = {label: statistics.median(secs) for label, secs, _ in results}
    base = medians[START_LABEL]
    print("\n%-30s %9s %12s %8s %14s   %s" % ("run (median)", "seconds", "minus start", "files", "bytes",
                                              "every round"))
    for label, secs, got in results:
        rounds = " ".join("%.2f" % t for t in secs)
        if got is None:
            print("%-30s %9.2f %12s %8s %14s   %s" % (label, medians[label], "", "", "", rounds))
            continue
        mark = "" if got == (files, total) else "   <- not the whole payload (%d of %d files)" % (got[0], files)
        print("%-30s %9.2f %12.2f %8d %14d   %s%s" % (label, medians[label], medians[label] - base, got[0],
                                                      got[1], rounds, mark))
    ours_t, nsis_t, copy_t = medians[OURS_LABEL], medians[NSIS_LABEL], medians[COPY_LABEL]
    rounds = dict((label, secs) for label, secs, _ in results)

    def paired(a, b):
        # The ratio within each round, where both ran on the same machine state.
        return statistics.median(x / y for x, y in zip(rounds[a], rounds[b]))

    complete = dict((label, got) for label, _, got in results)[OURS_LABEL] == (files, total)
    print("\nratios of the medians (median of the ratios within each round in brackets)")
    print("ours / NSIS: %.3f [%.3f] (target <= 0.7)%s" % (ours_t / nsis_t, paired(OURS_LABEL, NSIS_LABEL),
          "" if complete else "  [our setup did not install the whole payload: the figure is not meaningful yet]"))
    print("ours / plain copy: %.3f [%.3f] (target <= 1)   NSIS / plain copy: %.3f [%.3f]"
          % (ours_t / copy_t, paired(OURS_LABEL, COPY_LABEL), nsis_t / copy_t, paired(NSIS_LABEL, COPY_LABEL)))
    for label, _, _ in results[4:]:
        print("%s / NSIS: %.3f [%.3f]   / ours: %.3f [%.3f]" % (label, medians[label] / nsis_t,
              paired(label, NSIS_LABEL), medians[label] / ours_t, paired(label, OURS_LABEL)))
    nsis_stub = bp.nsis_stub()
    if stub and os.path.exists(stub) and nsis_stub:
        a, b = os.path.getsize(stub), os.path.getsize(nsis_stub)
        print("stub: ours %d bytes (%s), NSIS %d bytes (%s): %.2fx" % (a, stub, b, nsis_stub, a / float(b)))
    return medians


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--rounds", type=int, default=3, help="rounds of all tools in turn; the median counts")
    ap.add_argument("--stub", default=bp.find_stub())
    ap.add_argument("--also", action="append", default=[], metavar="LABEL=SETUP",
                    help="a further setup of ours to time in the same rounds (e.g. an earlier build)")
    args = ap.parse_args()
    extra = []
    for item in args.also:
        label, _, path = item.partition("=")
        if not path:
            sys.exit("--also wants LABEL=SETUP")
        extra.append((label, os.path.abspath(path)))
    payload, results = measure(args.rounds, extra)
    report(payload, results, args.stub)


if __name__ == "__main__":
    main()
