#!/usr/bin/env python3
"""Scale benchmark: very many small files, and one very large file in volumes.

    python3 bench/scale.py [files|big ...] [--level fast|default|best] [--keep]

Two generated products, each built with vorlune-build and installed with /a
under Wine in a fresh prefix:

  files  20,000 files of 0..8 KiB (text, binary and empty ones) in nested
         folders three levels deep;
  big    one file of exactly 1 GiB: pseudo-random bytes with repeats, so the
         packer finds some but not much to gain; cut into volumes of at most
         300 MB (the setup itself keeps at most 300 MB too).

Each run prints the build time, the install time (the launch of the stub
until it has ended and Wine is idle), the stub's peak memory (VmHWM, the
peak resident set, of the Unix process that runs the stub; VmPeak, its peak
address space, beside it) and the installed tree's check: file count, every
size, and SHA-256 of a sample of small files or of the whole large file.
The content is generated from a fixed seed, so runs compare.

Builds come from build/native and build/win, or $VORLUNE_NATIVE_BUILD and
$VORLUNE_WIN_BUILD; the work folder is $VORLUNE_BENCH_DIR/scale
(default /tmp/vorlune-bench/scale). Python standard library only.
"""

import argparse
import hashlib
import os
import random
import shutil
import subprocess
import sys
import threading
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "wine"))
import harness  # noqa: E402

WORK_DIR = os.path.join(os.environ.get("VORLUNE_BENCH_DIR", "/tmp/vorlune-bench"), "scale")
FIXED_TIME = 1700000000  # every generated file's time: setups are byte-identical from run to run

SMALL_COUNT = 20000
SMALL_MAX = 8192
SAMPLE_EVERY = 97  # small files whose bytes are compared by checksum

BIG_SIZE = 1 << 30   # --big-mib changes it
VOLUME_MAX = "300M"  # --volume-max changes it

PROJECT = """[product]
name = "Scale %(name)s"

[folders]
install = "C:\\\\Scale%(name)s"

[flags]
ShowProgressWindow = false

[data]
level = "%(level)s"
%(volumes)s
[[files]]
source = "payload/**/*"
"""
VOLUMES = """
[volumes]
setup_max_size = "%s"
volume_max_size = "%s"
"""


# -- payloads ------------------------------------------------------------------

def _small_files():
    """[(relative path, bytes)] of the many-files product, in a fixed order."""
    rng = random.Random(20000)
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
             for _ in range(800)]
    out = []
    for i in range(SMALL_COUNT):
        folder = "d%02d/e%02d/f%d" % (i % 20, (i // 20) % 25, (i // 500) % 4)
        size = 0 if i % 50 == 0 else rng.randint(1, SMALL_MAX)
        if i % 3 == 0:
            data = rng.randbytes(size)
            name = "blob%05d.bin" % i
        else:
            text = b" ".join(rng.choice(words) for _ in range(size // 4 + 1))
            data = (text * (size // max(1, len(text)) + 1))[:size]
            name = "note%05d.txt" % i
        out.append((folder + "/" + name, data))
    return out


# 64 symbols: fresh bytes carry 6 bits each, and about half of every block
# repeats an earlier piece of it, so the file packs to some 40..70 percent.
_SYMBOLS = bytes(range(0x20, 0x60))
_TO_SYMBOLS = bytes(_SYMBOLS[b & 63] for b in range(256))


def _big_blocks():
    """The large file, 1 MiB at a time."""
    rng = random.Random(1 << 30)
    block = 1 << 20
    piece = 4096
    for _ in range(BIG_SIZE // block):
        fresh = rng.randbytes(block // 2).translate(_TO_SYMBOLS)
        pieces = []
        used = 0
        for n in range(block // piece):
            if n > 0 and rng.random() < 0.5:
                pieces.append(pieces[rng.randrange(max(0, n - 64), n)])
            else:
                start = (used * piece) % len(fresh)
                pieces.append(fresh[start:start + piece])
                used += 1
        yield b"".join(pieces)


def _stamp_ok(folder, stamp):
    try:
        with open(os.path.join(folder, ".generated")) as f:
            return f.read() == stamp
    except OSError:
        return False


def _mark(folder, stamp):
    with open(os.path.join(folder, ".generated"), "w") as f:
        f.write(stamp)


def generate_files(folder):
    """Writes the many-files payload (once; reused while unchanged).
    Returns {relative path: (size, sha256 hex or None)}."""
    files = _small_files()
    expected = {rel: (len(data), hashlib.sha256(data).hexdigest() if i % SAMPLE_EVERY == 0 else None)
                for i, (rel, data) in enumerate(files)}
    payload = os.path.join(folder, "payload")
    stamp = "files %d %d\n" % (SMALL_COUNT, sum(s for s, _ in expected.values()))
    if not _stamp_ok(folder, stamp):
        shutil.rmtree(payload, ignore_errors=True)
        for rel, data in files:
            path = os.path.join(payload, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.utime(path, (FIXED_TIME, FIXED_TIME))
        _mark(folder, stamp)
    return expected


def generate_big(folder):
    """Writes the 1 GiB payload file (once). Returns {name: (size, sha256)}."""
    payload = os.path.join(folder, "payload")
    path = os.path.join(payload, "big.dat")
    stamp_path = os.path.join(folder, ".generated")
    stamp = ""
    if os.path.exists(path) and os.path.exists(stamp_path):
        with open(stamp_path) as f:
            stamp = f.read().split()
    if len(stamp) == 3 and os.path.getsize(path) == BIG_SIZE == int(stamp[1]):
        return {"big.dat": (BIG_SIZE, stamp[2])}
    shutil.rmtree(payload, ignore_errors=True)
    os.makedirs(payload)
    digest = hashlib.sha256()
    with open(path, "wb") as f:
        for block in _big_blocks():
            digest.update(block)
            f.write(block)
    os.utime(path, (FIXED_TIME, FIXED_TIME))
    _mark(folder, "big %d %s\n" % (BIG_SIZE, digest.hexdigest()))
    return {"big.dat": (BIG_SIZE, digest.hexdigest())}


# -- measuring the stub --------------------------------------------------------

def _session(root):
    """Pids in the session of `root`. Wine starts a Windows child so that
    its Unix process is re-parented to init, but it stays in the session the
    harness opened for the launch (the launcher's pid)."""
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        if int(stat[stat.rfind(")") + 2:].split()[3]) == root:
            out.append(int(entry))
    return out


def _status_kib(pid, field):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def _cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode("utf-8", "replace")
    except OSError:
        return ""


class PeakWatch:
    """Samples VmHWM/VmPeak of the stub while it runs: the Unix process of
    the launch's session whose command line names the setup (Wine keeps the Windows
    program's path in it). VmHWM never falls, so the last sample taken
    before the process ends is its peak, short of the last few milliseconds."""

    def __init__(self, root_pid, exe_name):
        self.root_pid = root_pid
        self.exe_name = exe_name.lower()
        self.hwm_kib = 0
        self.peak_kib = 0
        self.pid = None
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            for pid in [self.pid] if self.pid else _session(self.root_pid):
                if self.pid is None and self.exe_name not in _cmdline(pid).lower():
                    continue
                hwm = _status_kib(pid, "VmHWM")
                if hwm is None:
                    continue
                self.pid = pid
                self.hwm_kib = max(self.hwm_kib, hwm)
                self.peak_kib = max(self.peak_kib, _status_kib(pid, "VmPeak") or 0)
            self._stop.wait(0.05)

    def stop(self):
        self._stop.set()
        self._thread.join()


# -- one case ------------------------------------------------------------------

def build(folder, name, level, volumes):
    project = os.path.join(folder, "project.toml")
    with open(project, "w", encoding="utf-8", newline="\n") as f:
        f.write(PROJECT % {"name": name, "level": level, "volumes": VOLUMES % (VOLUME_MAX, VOLUME_MAX) if volumes else ""})
    out = os.path.join(folder, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    builder = os.path.join(harness.NATIVE_BUILD, "vorlune-build")
    setup = os.path.join(out, "setup.exe")
    start = time.monotonic()
    done = subprocess.run([builder, "build", project, "-o", setup, "--stub", harness.win_build_file("vorlune-stub.exe"),
                           "--quiet"], capture_output=True, text=True)
    elapsed = time.monotonic() - start
    if done.returncode != 0:
        raise SystemExit("build failed (%d): %s" % (done.returncode, (done.stdout + done.stderr)[-3000:]))
    outputs = sorted(os.listdir(out))
    return setup, elapsed, {n: os.path.getsize(os.path.join(out, n)) for n in outputs}


def check_installed(root, expected):
    """Problems found in the installed tree (empty when it is as expected)."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            if rel != "Install.LOG":
                found[rel.lower()] = os.path.join(folder, name)
    problems = []
    if len(found) != len(expected):
        problems.append("%d files installed, %d expected" % (len(found), len(expected)))
    for rel, (size, digest) in expected.items():
        path = found.get(rel.lower())
        if path is None:
            problems.append("missing " + rel)
            continue
        if os.path.getsize(path) != size:
            problems.append("%s: %d bytes, %d expected" % (rel, os.path.getsize(path), size))
        elif digest is not None:
            h = hashlib.sha256()
            with open(path, "rb") as f:
                for block in iter(lambda: f.read(1 << 20), b""):
                    h.update(block)
            if h.hexdigest() != digest:
                problems.append("%s: wrong bytes" % rel)
    return problems


def install(name, setup, expected, timeout, reinstall=False):
    with harness.Prefix("scale_" + name) as prefix:
        # Run from where it was built (drive Z:): the volumes lie beside it
        # and no gigabyte is copied into the prefix first.
        command = '"%s" /a' % prefix.windows_path(setup)
        if reinstall:
            # The timed run replaces every file of an earlier installation.
            first = prefix.start_launch(command, timeout=timeout).wait()
            if first.timed_out or first.exit_code != 1:
                idle = PeakWatch(0, "")
                idle.stop()
                return 0.0, idle, ["first installation: exit code %r" % first.exit_code], first
        start = time.monotonic()
        running = prefix.start_launch(command, timeout=timeout)
        watch = PeakWatch(running.popen.pid, os.path.basename(setup))
        result = running.wait()
        elapsed = time.monotonic() - start
        watch.stop()
        problems = []
        if result.timed_out or result.exit_code != 1:
            problems.append("exit code %r%s" % (result.exit_code, " (timed out)" if result.timed_out else ""))
        if result.boxes:
            problems.append("boxes: %r" % [b.get("text") for b in result.boxes])
        problems += check_installed(prefix.unix_path(r"C:\Scale" + name), expected)
        return elapsed, watch, problems, result


def run_case(name, level, timeout, reinstall=False):
    folder = os.path.join(WORK_DIR, name)
    os.makedirs(folder, exist_ok=True)
    start = time.monotonic()
    expected = generate_files(folder) if name == "files" else generate_big(folder)
    generated = time.monotonic() - start
    setup, build_time, outputs = build(folder, name, level, volumes=(name == "big"))
    install_time, watch, problems, result = install(name, setup, expected, timeout, reinstall)
    print("== %s: %d files, %d bytes (generated in %.1f s)" % (
        name, len(expected), sum(s for s, _ in expected.values()), generated))
    print("   build   %8.1f s   level %s; outputs: %s" % (
        build_time, level, ", ".join("%s %d" % item for item in outputs.items())))
    print("   %s %8.1f s   exit code %r" % ("reinstall" if reinstall else "install", install_time, result.exit_code))
    print("   stub    peak working set %.1f MiB, peak address space %.1f MiB (pid %s)" % (
        watch.hwm_kib / 1024.0, watch.peak_kib / 1024.0, watch.pid))
    checked = sum(1 for _, d in expected.values() if d)
    if problems:
        print("   FAILED: " + "; ".join(problems[:10]) + (" ..." if len(problems) > 10 else ""))
        if result.stderr.strip():
            print("   stderr: " + result.stderr.strip()[-1500:])
    else:
        print("   verified: count, every size, SHA-256 of %d file(s)" % checked)
    return not problems


def main():
    global BIG_SIZE, VOLUME_MAX
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("cases", nargs="*", default=["files", "big"], choices=["files", "big"])
    parser.add_argument("--level", default="default", choices=["fast", "default", "best"])
    parser.add_argument("--timeout", type=int, default=3600, help="seconds per installation")
    parser.add_argument("--big-mib", type=int, default=BIG_SIZE >> 20, help="size of the large file in MiB")
    parser.add_argument("--volume-max", default=VOLUME_MAX, help="setup and volume size limit of the large case")
    parser.add_argument("--keep", action="store_true", help="keep the built setups (payloads are always kept)")
    parser.add_argument("--reinstall", action="store_true",
                        help="time a second installation over the first (every file replaces an earlier one)")
    args = parser.parse_args()
    BIG_SIZE, VOLUME_MAX = args.big_mib << 20, args.volume_max
    ok = True
    for name in args.cases or ["files", "big"]:
        ok = run_case(name, args.level, args.timeout, args.reinstall) and ok
        if not args.keep:
            shutil.rmtree(os.path.join(WORK_DIR, name, "out"), ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
