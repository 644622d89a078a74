#!/usr/bin/env python3
"""Install time under Wine: our setup (/a) against an NSIS setup (/S) and
against a plain copy of the same tree, all in the same Wine prefix.

Uses the setups that bench/build_vs_nsis.py left in $VORLUNE_BENCH_DIR
(default /tmp/vorlune-bench): ours.exe and nsis-zlib.exe (run that first).
Each tool is timed from its start to the end of its own process, as a user
or a script running it sees it finish; Wine is then left to become idle
(`wineserver -w`) and that later time is printed beside it, outside the
main figure: a program that opened a window leaves Wine's desktop process
behind for about a second after it ended (bench/README.md). Only then is
the installed tree compared with the payload (file count and bytes), so a
setup that installs nothing or only part of the files is reported as such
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
import subprocess
import sys
import threading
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


TIMEOUT = 1800


def timed_run(prefix, what, program, args):
    """(seconds until the program's own process ended, seconds until Wine
    was idle), both from its start. The output goes nowhere: a pipe would be
    inherited by explorer.exe, and reading it to its end would wait for the
    desktop instead of the program."""
    prefix.display  # the Xvfb starts before the clock does
    t0 = time.monotonic()
    process = prefix.spawn(program, args, output=subprocess.DEVNULL)
    # A blocking wait sees the end at once; wait(timeout=...) would poll
    # every 50 ms. The limit is a timer of its own.
    limit = threading.Timer(TIMEOUT, prefix.kill_processes, (process,))
    limit.start()
    process.wait()
    ended = time.monotonic() - t0
    limit.cancel()
    if ended >= TIMEOUT:
        raise SystemExit("%s timed out" % what)
    if not prefix.wait_idle(timeout=TIMEOUT):
        raise SystemExit("%s: Wine did not become idle" % what)
    return ended, time.monotonic() - t0


def measure(rounds, extra=()):
    """Runs every tool once per round, in turn (A B C A B C ...), so that a
    machine whose speed drifts during the run slows all of them alike.
    `extra`: (label, setup) pairs of further setups of ours, e.g. an
    earlier build to compare with. Returns the payload's (files, bytes) and
    [(label, [seconds per round until the process ended], [seconds per
    round until Wine was idle], (files, bytes) installed or None)]."""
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
            return prefix.put_file(path, r"C:\bench\ours%d.exe" % number), ["/a"]

        runs = [
            (START_LABEL, None, ("cmd", ["/c", "exit"])),
            (COPY_LABEL, COPY_DIR, ("cmd", ["/c", "xcopy", SOURCE_COPY, COPY_DIR, "/E", "/I", "/Q", "/Y"])),
            (OURS_LABEL, OURS_DIR, ours_run(ours, 0)),
            (NSIS_LABEL, NSIS_DIR, (r"C:\bench\nsis-zlib.exe", ["/S", "/D=" + NSIS_DIR])),
        ]
        for number, (label, path) in enumerate(extra, 1):
            runs.append((label, OURS_DIR, ours_run(path, number)))
        ended = {label: [] for label, _, _ in runs}
        idle = {label: [] for label, _, _ in runs}
        got = {}
        for _ in range(max(1, rounds)):
            for label, folder, (program, args) in runs:
                if folder:
                    shutil.rmtree(prefix.unix_path(folder), ignore_errors=True)
                until_end, until_idle = timed_run(prefix, label, program, args)
                ended[label].append(until_end)
                idle[label].append(until_idle)
                if folder:
                    got[label] = tree_stats(prefix.unix_path(folder))
    return (files, total), [(label, ended[label], idle[label], got.get(label)) for label, _, _ in runs]


def report(payload, results, stub=None):
    """Prints the table and the ratios of both figures; returns {label:
    median seconds until the process ended} (the main figure)."""
    files, total = payload
    print("payload: %d files, %d bytes (%.1f MiB)" % (files, total, total / 1048576.0))
    print("seconds from the start until the tool's process ended (main figure), and until Wine was idle")
    ended = dict((label, secs) for label, secs, _, _ in results)
    idle = dict((label, secs) for label, _, secs, _ in results)
    medians = {label: statistics.median(secs) for label, secs in ended.items()}
    idle_medians = {label: statistics.median(secs) for label, secs in idle.items()}
    base = medians[START_LABEL]
    print("\n%-30s %9s %12s %9s %8s %14s   %s" % ("run (median)", "ended", "minus start", "idle", "files",
                                                   "bytes", "every round: ended/idle"))
    for label, _, _, got in results:
        rounds = " ".join("%.2f/%.2f" % pair for pair in zip(ended[label], idle[label]))
        if got is None:
            print("%-30s %9.2f %12s %9.2f %8s %14s   %s" % (label, medians[label], "", idle_medians[label], "",
                                                           "", rounds))
            continue
        mark = "" if got == (files, total) else "   <- not the whole payload (%d of %d files)" % (got[0], files)
        print("%-30s %9.2f %12.2f %9.2f %8d %14d   %s%s" % (label, medians[label], medians[label] - base,
                                                           idle_medians[label], got[0], got[1], rounds, mark))

    def ratio(a, b, figures, mids):
        # Of the medians, and in brackets the median of the ratios within
        # each round, where both ran on the same machine state.
        return "%.3f [%.3f]" % (mids[a] / mids[b], statistics.median(x / y for x, y in zip(figures[a], figures[b])))

    complete = dict((label, got) for label, _, _, got in results)[OURS_LABEL] == (files, total)
    print("\nratios of the medians (median of the ratios within each round in brackets)")
    for name, figures, mids in (("until the process ended", ended, medians), ("until Wine was idle", idle, idle_medians)):
        print("%s:" % name)
        print("  ours / NSIS: %s (target <= 0.7)%s" % (ratio(OURS_LABEL, NSIS_LABEL, figures, mids),
              "" if complete else "  [our setup did not install the whole payload: the figure is not meaningful yet]"))
        print("  ours / plain copy: %s (target <= 1)   NSIS / plain copy: %s"
              % (ratio(OURS_LABEL, COPY_LABEL, figures, mids), ratio(NSIS_LABEL, COPY_LABEL, figures, mids)))
        for label, _, _, _ in results[4:]:
            print("  %s / NSIS: %s   / ours: %s" % (label, ratio(label, NSIS_LABEL, figures, mids),
                                                    ratio(label, OURS_LABEL, figures, mids)))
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
