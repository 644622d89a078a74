#!/usr/bin/env python3
"""Every comparison with NSIS from one run: build on all cores and on two,
setup sizes, and the install against NSIS and against a plain copy.

  bench/run_all.py [--install-rounds N] [--also LABEL=SETUP ...]

Runs bench/build_vs_nsis.py once (it builds on all cores and again under
`taskset -c 0,1`, and leaves the setups the install benchmark installs),
then bench/install_vs_nsis.py (--also goes to it), and ends with one
summary:

  install  ours/NSIS, ours/xcopy      (target <= 0.7, <= 1; until the
           installer's process ended, and until Wine was idle)
  build    ours/makensis zlib, all cores and two cores   (target <= 0.5)
  size     ours/NSIS zlib, ours/NSIS solid LZMA

The build figures are read from build_vs_nsis.py's --json file; its whole
output is shown above the summary. Environment as for the two scripts.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import install_vs_nsis  # noqa: E402

def build():
    """Ratios ours/makensis zlib (wall) on all cores and on two, and the size
    ratios ours/NSIS zlib and ours/NSIS solid LZMA of the all-cores builds."""
    print("== build ==", flush=True)
    with tempfile.TemporaryDirectory() as scratch:
        figures = os.path.join(scratch, "build.json")
        cmd = [sys.executable, os.path.join(HERE, "build_vs_nsis.py"), "--json", figures]
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(done.stdout, flush=True)
        if done.returncode != 0:
            sys.exit("%s failed (%d)" % (" ".join(cmd), done.returncode))
        with open(figures) as f:
            report = json.load(f)
    groups = {}
    for run in report["runs"]:
        groups.setdefault(run["cores"], []).append(run)
    ratios = {}
    for title, runs in groups.items():
        ours = runs[0]  # every group starts with our default build
        zlib = next(r for r in runs if r["kind"] == "zlib")
        lzma = next(r for r in runs if r["kind"] == "lzma")
        ratios[title.startswith("2 cores")] = (ours["wall_s"] / zlib["wall_s"],
                                               ours["setup_bytes"] / float(zlib["setup_bytes"]),
                                               ours["setup_bytes"] / float(lzma["setup_bytes"]))
    all_cores = ratios.get(False, (None, None, None))
    two_cores = ratios.get(True, (None, None, None))
    return all_cores[0], two_cores[0], all_cores[1], all_cores[2]


def figure(value):
    return "%.3f" % value if value is not None else "(not printed)"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--install-rounds", type=int, default=5)
    ap.add_argument("--also", action="append", default=[], metavar="LABEL=SETUP")
    args = ap.parse_args()
    if not shutil.which("taskset"):
        sys.exit("taskset not found (util-linux)")

    all_time, two_time, zlib_size, lzma_size = build()

    print("== install ==", flush=True)
    extra = []
    for item in args.also:
        label, _, path = item.partition("=")
        extra.append((label, os.path.abspath(path)))
    payload, results = install_vs_nsis.measure(args.install_rounds, extra)
    medians = install_vs_nsis.report(payload, results)
    ours = medians[install_vs_nsis.OURS_LABEL]

    print("\n== summary ==")
    idle = dict((label, statistics.median(secs)) for label, _, secs, _ in results)
    print("install  ours/NSIS %.3f (target <= 0.7)   ours/xcopy %.3f (target <= 1)   until the process ended"
          % (ours / medians[install_vs_nsis.NSIS_LABEL], ours / medians[install_vs_nsis.COPY_LABEL]))
    print("         ours/NSIS %.3f                   ours/xcopy %.3f                 until Wine was idle"
          % (idle[install_vs_nsis.OURS_LABEL] / idle[install_vs_nsis.NSIS_LABEL],
             idle[install_vs_nsis.OURS_LABEL] / idle[install_vs_nsis.COPY_LABEL]))
    print("build    ours/makensis zlib: all cores %s, two cores %s (target <= 0.5)"
          % (figure(all_time), figure(two_time)))
    print("size     ours/NSIS zlib %s, ours/NSIS solid LZMA %s" % (figure(zlib_size), figure(lzma_size)))


if __name__ == "__main__":
    main()
