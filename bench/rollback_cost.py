#!/usr/bin/env python3
"""What the rollback costs on the install-speed payload.

The payload of the install-speed benchmark (bench_payload.py) is built into
two setups that differ only in the RollBack flag, and each is installed with
/a in the same Wine prefix twice: into an empty folder (nothing is replaced:
the journal gets a line per file and folder, no copy is kept), and over the
tree the first run left (every file replaced: each earlier file is renamed
aside in its folder and deleted once the run has finished). Each figure is
the fastest of --rounds runs; the installed tree is checked against the
payload.

Needs the native and win builds (VORLUNE_BUILDER, VORLUNE_STUB,
VORLUNE_WIN_BUILD as for the other benchmarks), Wine and Xvfb.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "wine"))
import bench_payload as bp  # noqa: E402
import harness  # noqa: E402

INSTALL_DIR = r"C:\BenchOurs"


def build(work, rollback):
    project = bp.write_our_project(work)
    with open(project) as f:
        text = f.read()
    variant = os.path.join(work, "project-rollback-%s.toml" % ("on" if rollback else "off"))
    with open(variant, "w") as f:
        f.write(text + "\n[flags]\nRollBack = %s\n" % ("true" if rollback else "false"))
    setup = os.path.join(work, "rollback-%s.exe" % ("on" if rollback else "off"))
    subprocess.run([bp.find_builder(), "build", variant, "-o", setup, "--stub", bp.find_stub(), "--quiet"],
                   check=True, timeout=1800)
    return setup


def tree_stats(root):
    files = total = 0
    for folder, _, names in os.walk(root):
        for n in names:
            if n == "Install.LOG":
                continue
            files += 1
            total += os.path.getsize(os.path.join(folder, n))
    return files, total


def timed_install(prefix, windows_setup):
    t0 = time.monotonic()
    result = prefix.launch('"%s" /a' % windows_setup, timeout=1800)
    prefix.wait_idle(timeout=1800)
    if result.timed_out:
        raise SystemExit("timed out: %r" % result)
    return time.monotonic() - t0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--rounds", type=int, default=1, help="runs per figure; the fastest counts")
    args = ap.parse_args()
    work = bp.WORK_DIR
    payload, files, total = bp.stage_payload()
    print("payload: %d files, %d bytes (%.1f MiB)" % (files, total, total / 1048576.0))
    setups = {flag: build(work, flag) for flag in (False, True)}

    rows = []
    best = {flag: [None, None] for flag in setups}
    trees = {}
    with harness.Prefix("bench_rollback") as prefix:
        windows_setups = {flag: prefix.put_file(setup, r"C:\bench\%s" % os.path.basename(setup))
                          for flag, setup in setups.items()}
        # Rounds alternate between the two setups, so that a busy moment of
        # a shared machine does not fall on one of them only.
        for _ in range(max(1, args.rounds)):
            for flag, windows_setup in windows_setups.items():
                shutil.rmtree(prefix.unix_path(INSTALL_DIR), ignore_errors=True)
                for i in range(2):
                    secs = timed_install(prefix, windows_setup)
                    best[flag][i] = secs if best[flag][i] is None else min(best[flag][i], secs)
                left = [n for _, _, names in os.walk(prefix.unix_path(INSTALL_DIR)) for n in names
                        if n.lower().startswith("~vrb")]
                trees[flag] = (tree_stats(prefix.unix_path(INSTALL_DIR)), left)
        for flag in setups:
            rows.append(("on" if flag else "off", best[flag][0], best[flag][1]) + trees[flag])

    print("\n%-9s %12s %16s %8s %14s" % ("rollback", "fresh (s)", "over itself (s)", "files", "bytes"))
    for label, fresh, replace, got, left in rows:
        mark = "" if got == (files, total) else "   <- not the whole payload"
        if left:
            mark += "   <- %d kept copies left" % len(left)
        print("%-9s %12.2f %16.2f %8d %14d%s" % (label, fresh, replace, got[0], got[1], mark))
    off, on = rows[0], rows[1]
    print("\ncost of the rollback: %+.1f%% fresh, %+.1f%% over an earlier tree"
          % (100.0 * (on[1] - off[1]) / off[1], 100.0 * (on[2] - off[2]) / off[2]))


if __name__ == "__main__":
    main()
