#!/usr/bin/env python3
"""Every comparison with NSIS from one run: build on all cores and on two,
setup sizes, and the install against NSIS and against a plain copy.

  bench/run_all.py [--install-rounds N] [--also LABEL=SETUP ...]

Runs bench/build_vs_nsis.py twice, on all cores and under `taskset -c 0,1`
(the builds of the second run are the ones the install benchmark then
installs; both runs build the same setups), then bench/install_vs_nsis.py
(--also goes to it), and ends with one summary:

  install  ours/NSIS, ours/xcopy      (target <= 0.7, <= 1)
  build    ours/makensis zlib, all cores and two cores   (target <= 0.5)
  size     ours/NSIS zlib, ours/NSIS solid LZMA

The build figures are read from build_vs_nsis.py's closing lines; its whole
output is shown above the summary. Environment as for the two scripts.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import install_vs_nsis  # noqa: E402

BUILD_TIME = re.compile(r"^ours vs makensis zlib: time ([0-9.]+).*size ([0-9.]+)", re.M)
LZMA_SIZE = re.compile(r"^ours vs makensis /SOLID lzma: size ([0-9.]+)", re.M)


def build(label, prefix_cmd):
    print("== build, %s ==" % label, flush=True)
    cmd = prefix_cmd + [sys.executable, os.path.join(HERE, "build_vs_nsis.py")]
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(done.stdout, flush=True)
    if done.returncode != 0:
        sys.exit("%s failed (%d)" % (" ".join(cmd), done.returncode))
    time_size = BUILD_TIME.search(done.stdout)
    lzma = LZMA_SIZE.search(done.stdout)
    return (float(time_size.group(1)) if time_size else None,
            float(time_size.group(2)) if time_size else None,
            float(lzma.group(1)) if lzma else None)


def figure(value):
    return "%.3f" % value if value is not None else "(not printed)"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--install-rounds", type=int, default=5)
    ap.add_argument("--also", action="append", default=[], metavar="LABEL=SETUP")
    args = ap.parse_args()
    if not shutil.which("taskset"):
        sys.exit("taskset not found (util-linux)")

    all_time, zlib_size, lzma_size = build("all %d cores" % (os.cpu_count() or 1), [])
    two_time, _, _ = build("two cores (taskset -c 0,1)", ["taskset", "-c", "0,1"])

    print("== install ==", flush=True)
    extra = []
    for item in args.also:
        label, _, path = item.partition("=")
        extra.append((label, os.path.abspath(path)))
    payload, results = install_vs_nsis.measure(args.install_rounds, extra)
    medians = install_vs_nsis.report(payload, results)
    ours = medians[install_vs_nsis.OURS_LABEL]

    print("\n== summary ==")
    print("install  ours/NSIS %.3f (target <= 0.7)   ours/xcopy %.3f (target <= 1)"
          % (ours / medians[install_vs_nsis.NSIS_LABEL], ours / medians[install_vs_nsis.COPY_LABEL]))
    print("build    ours/makensis zlib: all cores %s, two cores %s (target <= 0.5)"
          % (figure(all_time), figure(two_time)))
    print("size     ours/NSIS zlib %s, ours/NSIS solid LZMA %s" % (figure(zlib_size), figure(lzma_size)))


if __name__ == "__main__":
    main()
