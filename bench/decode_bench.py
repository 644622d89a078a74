#!/usr/bin/env python3
"""Decoder speed of the installer, natively and as the 32-bit stub runs it.

Packs the install benchmark's payload (bench_payload.py) the way a setup's
data area holds it: the files concatenated in payload order and cut into
chunks of 32 MiB, each packed with `vorlune-build pack` at the default
level. The packed chunks are made once and kept in
$VORLUNE_BENCH_DIR/decode/. Then it runs build/native/bench/decode_bench
and build/win/bench/decode_bench.exe (under Wine) on them and prints MB/s
per chunk and for the whole payload.

    decode_bench.py [--rounds N] [--chunk-mib N] [--native-only|--wine-only]
"""

import argparse
import os
import subprocess
import sys

import bench_payload

SOURCE = bench_payload.SOURCE_DIR


def packed_chunks(chunk_mib):
    payload, _, _ = bench_payload.stage_payload()
    files = [rel for _, rel in bench_payload.select_files()]
    folder = os.path.join(bench_payload.WORK_DIR, "decode", "%dM" % chunk_mib)
    os.makedirs(folder, exist_ok=True)
    builder = bench_payload.find_builder()
    if builder is None:
        raise SystemExit("no vorlune-build: build build/native first")
    limit = chunk_mib << 20
    chunks, current = [], bytearray()
    for rel in files:
        with open(os.path.join(payload, rel), "rb") as f:
            data = f.read()
        while data:
            take = min(len(data), limit - len(current))
            current += data[:take]
            data = data[take:]
            if len(current) == limit:
                chunks.append(bytes(current))
                current = bytearray()
    if current:
        chunks.append(bytes(current))
    paths, jobs = [], []
    for i, chunk in enumerate(chunks):
        packed = os.path.join(folder, "chunk%02d.packed" % i)
        paths.append(packed)
        if os.path.exists(packed):
            continue
        raw = packed + ".raw"
        with open(raw, "wb") as f:
            f.write(chunk)
        jobs.append((subprocess.Popen([builder, "pack", raw, packed + ".part"]), raw, packed))
    for job, raw, packed in jobs:
        if job.wait() != 0:
            raise SystemExit("vorlune-build pack failed on " + raw)
        os.replace(packed + ".part", packed)
        os.remove(raw)
    return paths


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--chunk-mib", type=int, default=32)
    parser.add_argument("--native-only", action="store_true")
    parser.add_argument("--wine-only", action="store_true")
    args = parser.parse_args()
    chunks = packed_chunks(args.chunk_mib)
    runs, wine_chunks = [], []
    if not args.wine_only:
        native = os.path.join(os.environ.get("VORLUNE_NATIVE_BUILD", os.path.join(SOURCE, "build", "native")),
                              "bench", "decode_bench")
        runs.append(("native", [native]))
    if not args.native_only:
        win = os.path.join(os.environ.get("VORLUNE_WIN_BUILD", os.path.join(SOURCE, "build", "win")),
                           "bench", "decode_bench.exe")
        runs.append(("i686 under Wine", [os.path.join(SOURCE, "tests", "wine", "wine-run"), win]))
        wine_chunks = ["Z:" + p.replace("/", "\\") for p in chunks]
    status = 0
    for label, command in runs:
        print("== %s" % label, flush=True)
        names = wine_chunks if label.startswith("i686") else chunks
        done = subprocess.run(command + ["--rounds", str(args.rounds)] + names)
        status |= done.returncode
    return status


if __name__ == "__main__":
    sys.exit(main())
