#!/usr/bin/env python3
"""Build time and setup size: `vorlune-build build` against makensis.

The same payload (bench_payload.py: 1,000+ real files, 100+ MB) is built
  - by our builder at the default level with one packing thread per core,
  - by makensis with its default compressor (zlib),
  - by makensis with `SetCompressor /SOLID lzma`,
and the absolute times, sizes and ratios are printed with the core count.
Targets: our time at most 0.5 of makensis zlib, our size at most 0.9 of its
size (aim 0.8); solid LZMA is the figure we aim to approach.

  bench/build_vs_nsis.py [--builder PATH] [--stub PATH] [--rounds N] [--chunk-sizes 8M,16M,32M]

The builder defaults to $VORLUNE_BUILDER or build/native/vorlune-build, the
stub to $VORLUNE_STUB or build/win/vorlune-stub.exe. Work files go to
$VORLUNE_BENCH_DIR (default /tmp/vorlune-bench); the setups stay there for
bench/install_vs_nsis.py.
"""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_payload as bp  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--builder", default=bp.find_builder())
    ap.add_argument("--stub", default=bp.find_stub())
    ap.add_argument("--rounds", type=int, default=1, help="builds per tool; the fastest counts")
    ap.add_argument("--chunk-sizes", default="",
                    help="also build ours at these chunk sizes, e.g. 8M,16M,32M (the figures that chose the default)")
    args = ap.parse_args()
    if not args.builder or not os.path.exists(args.builder):
        sys.exit("vorlune-build not found (build it, or pass --builder / set VORLUNE_BUILDER)")
    if not args.stub or not os.path.exists(args.stub):
        sys.exit("installer stub not found (build the win tree, or pass --stub / set VORLUNE_STUB)")
    if not shutil.which("makensis"):
        sys.exit("makensis not found (Debian package nsis)")
    args.builder, args.stub = os.path.abspath(args.builder), os.path.abspath(args.stub)

    payload, files, total = bp.stage_payload()
    work = bp.WORK_DIR
    cores = os.cpu_count() or 1
    project = bp.write_our_project(work)
    ours_exe = os.path.join(work, "ours.exe")
    runs = [
        ("ours (default level, %d jobs)" % cores, ours_exe,
         [args.builder, "build", project, "-o", ours_exe, "--stub", args.stub,
          "--jobs", str(cores), "--quiet"]),
    ]
    for size in [x for x in args.chunk_sizes.split(",") if x]:
        exe = os.path.join(work, "ours-%s.exe" % size)
        runs.append(("ours, chunk_size %s" % size, exe,
                     [args.builder, "build", bp.write_our_project(work, size), "-o", exe, "--stub", args.stub,
                      "--jobs", str(cores), "--quiet"]))
    for name, solid in (("nsis-zlib", False), ("nsis-lzma", True)):
        script = bp.write_nsis_script(work, payload, name, solid)
        label = "makensis zlib (default)" if not solid else "makensis /SOLID lzma"
        runs.append((label, os.path.join(work, name + ".exe"), ["makensis", "-V1", script]))

    print("payload: %d files, %d bytes (%.1f MiB) in %s" % (files, total, total / 1048576.0, payload))
    print("cores: %d" % cores)
    results = []
    for label, out, cmd in runs:
        best = min(bp.timed(cmd, cwd=work) for _ in range(max(1, args.rounds)))
        results.append((label, best, os.path.getsize(out)))

    zlib = next(r for r in results if r[0].startswith("makensis zlib"))
    zlib_time, zlib_size = zlib[1], zlib[2]
    lzma_size = next(r for r in results if r[0].startswith("makensis /SOLID"))[2]
    print("\n%-32s %9s %13s %9s %9s %9s" % ("tool", "seconds", "setup bytes", "of input", "time/zlib",
                                            "size/zlib"))
    for label, secs, size in results:
        print("%-32s %9.2f %13d %9.4f %9.3f %9.3f" % (label, secs, size, size / float(total),
                                                       secs / zlib_time, size / float(zlib_size)))
    for label, secs, size in results[1:]:
        if label.startswith("ours"):
            print("%s vs makensis zlib: time %.3f, size %.3f" % (label, secs / zlib_time, size / float(zlib_size)))
    ours_time, ours_size = results[0][1], results[0][2]
    print("\nours vs makensis zlib: time %.3f (target <= 0.5), size %.3f (target <= 0.9, aim 0.8)"
          % (ours_time / zlib_time, ours_size / float(zlib_size)))
    print("ours vs makensis /SOLID lzma: size %.3f" % (ours_size / float(lzma_size)))
    print("stub inside our setup: %d bytes (%s)" % (os.path.getsize(args.stub), args.stub))


if __name__ == "__main__":
    main()
