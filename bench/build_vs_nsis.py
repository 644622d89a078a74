#!/usr/bin/env python3
"""Build time, CPU time, peak memory and setup size: `vorlune-build build`
against makensis, on all cores and on two.

The same payload (bench_payload.py: 1,000+ real files, 100+ MB) is built
  - by our builder at the default level with one packing thread per core,
  - by makensis with its default compressor (zlib),
  - by makensis with `SetCompressor /SOLID lzma`,
once with every core of the machine and once pinned to two cores
(`taskset -c 0,1`, our builder then with --jobs 2), as a two-core machine
would run them. For every build it prints the wall time, the CPU time
(user + system of the build process and its children), the peak resident
memory and the setup size, and the ratios against makensis zlib and
makensis /SOLID lzma on the same cores.
Targets: our wall time at most 0.5 of makensis zlib, on all cores and on
two, our size at most 0.9 of its size (aim 0.8); solid LZMA is the figure
we aim to approach.

  bench/build_vs_nsis.py [--builder PATH] [--stub PATH] [--rounds N]
                         [--chunk-sizes 8M,16M,32M] [--no-two-cores] [--json FILE]

--rounds N builds each case N times and keeps the run with the least wall
time; --chunk-sizes adds builds of ours at those chunk sizes (all cores);
--no-two-cores skips the pinned runs; --json writes every figure to FILE.
The builder defaults to $VORLUNE_BUILDER or build/native/vorlune-build, the
stub to $VORLUNE_STUB or build/win/vorlune-stub.exe. Work files go to
$VORLUNE_BENCH_DIR (default /tmp/vorlune-bench); the setups stay there for
bench/install_vs_nsis.py (the all-cores ones, under their usual names).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_payload as bp  # noqa: E402

TWO_CORES = "0,1"


def measured(cmd, cwd):
    """Runs cmd; (wall s, CPU s, peak resident MiB). The CPU time and the
    peak are the kernel's accounting of the finished process (wait4), which
    includes the children it waited for."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    # Read the output before waiting, so a chatty tool cannot block on a full pipe.
    output = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    proc.stdout.close()
    if proc.returncode != 0:
        raise SystemExit("%s failed (%d):\n%s" % (" ".join(cmd), proc.returncode,
                                                   output.decode(errors="replace")[-3000:]))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--builder", default=bp.find_builder())
    ap.add_argument("--stub", default=bp.find_stub())
    ap.add_argument("--rounds", type=int, default=1, help="builds per case; the one with the least wall time counts")
    ap.add_argument("--chunk-sizes", default="",
                    help="also build ours at these chunk sizes, e.g. 8M,16M,32M (the figures that chose the default)")
    ap.add_argument("--no-two-cores", action="store_true", help="skip the builds pinned to two cores")
    ap.add_argument("--json", metavar="FILE", help="also write every figure to FILE as JSON")
    args = ap.parse_args()
    if not args.builder or not os.path.exists(args.builder):
        sys.exit("vorlune-build not found (build it, or pass --builder / set VORLUNE_BUILDER)")
    if not args.stub or not os.path.exists(args.stub):
        sys.exit("installer stub not found (build the win tree, or pass --stub / set VORLUNE_STUB)")
    if not shutil.which("makensis"):
        sys.exit("makensis not found (Debian package nsis)")
    cores = os.cpu_count() or 1
    two_cores = not args.no_two_cores and cores >= 2
    if two_cores and not shutil.which("taskset"):
        sys.exit("taskset not found (Debian package util-linux); or pass --no-two-cores")
    args.builder, args.stub = os.path.abspath(args.builder), os.path.abspath(args.stub)

    payload, files, total = bp.stage_payload()
    work = bp.WORK_DIR
    project = bp.write_our_project(work)

    def ours(label, exe, proj, jobs):
        return (label, "ours", exe, [args.builder, "build", proj, "-o", exe, "--stub", args.stub,
                                     "--jobs", str(jobs), "--quiet"])

    def nsis(name, solid, suffix=""):
        script = bp.write_nsis_script(work, payload, name + suffix, solid)
        label = "makensis zlib (default)" if not solid else "makensis /SOLID lzma"
        return (label, "zlib" if not solid else "lzma", os.path.join(work, name + suffix + ".exe"),
                ["makensis", "-V1", script])

    setups = [("all %d cores" % cores, None, [ours("ours (default level, %d jobs)" % cores,
                                                    os.path.join(work, "ours.exe"), project, cores)])]
    for size in [x for x in args.chunk_sizes.split(",") if x]:
        setups[0][2].append(ours("ours, chunk_size %s" % size, os.path.join(work, "ours-%s.exe" % size),
                                 bp.write_our_project(work, size), cores))
    setups[0][2].extend([nsis("nsis-zlib", False), nsis("nsis-lzma", True)])
    if two_cores:
        setups.append(("2 cores (taskset -c %s)" % TWO_CORES, TWO_CORES, [
            ours("ours (default level, 2 jobs)", os.path.join(work, "ours-2cores.exe"), project, 2),
            nsis("nsis-zlib", False, "-2cores"), nsis("nsis-lzma", True, "-2cores")]))

    print("payload: %d files, %d bytes (%.1f MiB) in %s" % (files, total, total / 1048576.0, payload))
    print("cores: %d" % cores)
    report = {"payload_files": files, "payload_bytes": total, "cores": cores, "runs": []}
    summary = []
    for title, pin, runs in setups:
        results = []
        for label, kind, out, cmd in runs:
            if pin:
                cmd = ["taskset", "-c", pin] + cmd
            best = min((measured(cmd, work) for _ in range(max(1, args.rounds))), key=lambda r: r[0])
            results.append((label, kind, best[0], best[1], best[2], os.path.getsize(out)))
        zlib = next(r for r in results if r[1] == "zlib")
        lzma = next(r for r in results if r[1] == "lzma")
        print("\n%s" % title)
        print("%-32s %8s %8s %9s %12s %8s %9s %9s %9s %9s %9s" % (
            "tool", "wall s", "CPU s", "peak MiB", "setup bytes", "of input", "wall/zlib", "CPU/zlib",
            "size/zlib", "wall/lzma", "size/lzma"))
        for label, kind, wall, cpu, peak, size in results:
            print("%-32s %8.2f %8.2f %9.1f %12d %8.4f %9.3f %9.3f %9.3f %9.3f %9.3f" % (
                label, wall, cpu, peak, size, size / float(total), wall / zlib[2], cpu / zlib[3],
                size / float(zlib[5]), wall / lzma[2], size / float(lzma[5])))
            report["runs"].append({"cores": title, "tool": label, "kind": kind, "wall_s": wall, "cpu_s": cpu,
                                   "peak_mib": peak, "setup_bytes": size})
        first = results[0]
        summary.append("%s: ours/makensis zlib wall %.3f, CPU %.3f; ours/makensis /SOLID lzma wall %.3f, CPU %.3f;"
                       " ours peak memory %.0f MiB"
                       % (title, first[2] / zlib[2], first[3] / zlib[3], first[2] / lzma[2], first[3] / lzma[3],
                          first[4]))
        if pin is None:
            summary.append("size: ours/makensis zlib %.3f, ours/makensis /SOLID lzma %.3f"
                           % (first[5] / float(zlib[5]), first[5] / float(lzma[5])))
    print()
    for line in summary:
        print(line)
    print("targets: wall at most 0.5 of makensis zlib (all cores and 2 cores), size at most 0.9 of it (aim 0.8)")
    print("stub inside our setup: %d bytes (%s)" % (os.path.getsize(args.stub), args.stub))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(report, f, indent=1)


if __name__ == "__main__":
    main()
