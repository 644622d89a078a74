"""The installer benchmarks' payload and the tools they compare.

One fixed selection of real files from this machine, copied into a staging
folder so that every tool (our builder, makensis, a plain copy under Wine)
sees exactly the same tree: texts from /usr/share/doc, native shared
libraries and the Windows DLLs that Wine ships. Files are taken in sorted
path order until each group's byte budget is used, so two runs on the same
machine compare; names Windows cannot hold (or that differ only in case from
one already taken) are skipped.

Python standard library only.
"""

import os
import shutil
import subprocess
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK_DIR = os.environ.get("VORLUNE_BENCH_DIR", "/tmp/vorlune-bench")

# (folder in the payload, roots on this machine, file filter, byte budget)
GROUPS = (
    ("doc", ("/usr/share/doc",), lambda p: True, 30 << 20),
    ("lib", ("/usr/lib/x86_64-linux-gnu",), lambda p: ".so" in os.path.basename(p), 45 << 20),
    ("wine", ("/usr/lib/i386-linux-gnu/wine/i386-windows", "/usr/lib/wine/i386-windows",
              "/usr/lib/x86_64-linux-gnu/wine/i386-windows"),
     lambda p: p.endswith((".dll", ".exe")), 45 << 20),
)
MIN_FILES = 1000
MIN_BYTES = 100 * 1000 * 1000
_BAD_CHARS = set('<>:"|?*\\') | {chr(c) for c in range(32)}


def _windows_safe(rel):
    for part in rel.split("/"):
        if not part or set(part) & _BAD_CHARS or part.endswith((" ", ".")):
            return False
    return True


def _walk_sorted(root, maxdepth):
    """Regular files (no links) under root, sorted by path."""
    out = []
    base_depth = root.rstrip("/").count("/")
    for dirpath, dirnames, filenames in os.walk(root):
        if dirpath.count("/") - base_depth >= maxdepth:
            dirnames[:] = []
        dirnames.sort()
        for name in filenames:
            path = os.path.join(dirpath, name)
            if os.path.isfile(path) and not os.path.islink(path):
                out.append(path)
    return sorted(out)


def select_files():
    """[(source path, path inside the payload)] in a fixed order."""
    chosen = []
    seen = set()
    for folder, roots, keep, budget in GROUPS:
        root = next((r for r in roots if os.path.isdir(r)), None)
        if root is None:
            continue
        used = 0
        # The doc tree is deep; libraries and DLLs sit directly in their folder.
        for path in _walk_sorted(root, 8 if folder == "doc" else 1):
            if not keep(path):
                continue
            rel = folder + "/" + os.path.relpath(path, root)
            size = os.path.getsize(path)
            if not _windows_safe(rel) or rel.lower() in seen or used + size > budget:
                continue
            if not os.access(path, os.R_OK):
                continue
            seen.add(rel.lower())
            chosen.append((path, rel))
            used += size
    return chosen


def stage_payload():
    """Copies the selection to WORK_DIR/payload (once; reused while the
    selection is unchanged). Returns (folder, file count, total bytes)."""
    files = select_files()
    total = sum(os.path.getsize(src) for src, _ in files)
    dest = os.path.join(WORK_DIR, "payload")
    stamp = os.path.join(WORK_DIR, "payload.list")
    listing = "".join("%s\t%d\n" % (rel, os.path.getsize(src)) for src, rel in files)
    if not (os.path.isdir(dest) and os.path.exists(stamp) and open(stamp).read() == listing):
        shutil.rmtree(dest, ignore_errors=True)
        for src, rel in files:
            target = os.path.join(dest, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(src, target)
            # A fixed time: the setups are then byte-identical from run to run.
            os.utime(target, (1700000000, 1700000000))
        with open(stamp, "w") as f:
            f.write(listing)
    if len(files) < MIN_FILES or total < MIN_BYTES:
        raise SystemExit("payload too small: %d files, %d bytes (need %d files, %d bytes)"
                         % (len(files), total, MIN_FILES, MIN_BYTES))
    return dest, len(files), total


def first_existing(*paths):
    return next((p for p in paths if p and os.path.exists(p)), None)


def find_builder():
    return first_existing(os.environ.get("VORLUNE_BUILDER"),
                          os.path.join(SOURCE_DIR, "build", "native", "vorlune-build"))


def find_stub():
    return first_existing(os.environ.get("VORLUNE_STUB"),
                          os.path.join(SOURCE_DIR, "build", "win", "vorlune-stub.exe"))


def write_our_project(folder, chunk_size=None):
    """A project beside WORK_DIR/payload that installs the payload tree
    into the installation folder, at the default level (and the builder's
    default chunk size unless one is given, e.g. "16M")."""
    name = "project.toml" if chunk_size is None else "project-%s.toml" % chunk_size
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        if chunk_size is not None:
            f.write('[data]\nchunk_size = "%s"\n\n' % chunk_size)
        f.write('[product]\nname = "Bench Payload"\npublisher = "Vorlune Bench"\n\n'
                '[folders]\ninstall = "C:\\\\BenchOurs"\n\n'
                '[[files]]\nsource = "payload/**/*"\n')
    return path


def write_nsis_script(folder, payload, name, solid_lzma):
    """The same tree for makensis: one section, File /r, no pages, so /S
    installs without a window."""
    path = os.path.join(folder, name + ".nsi")
    with open(path, "w") as f:
        if solid_lzma:
            f.write("SetCompressor /SOLID lzma\n")
        f.write('Name "Bench Payload"\nOutFile "%s.exe"\nInstallDir "C:\\BenchNsis"\n'
                'RequestExecutionLevel admin\nSilentInstall silent\n'
                'Section\n  SetOutPath "$INSTDIR"\n  File /r "%s/*"\nSectionEnd\n' % (name, payload))
    return path


def timed(cmd, cwd=None):
    start = time.monotonic()
    done = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    elapsed = time.monotonic() - start
    if done.returncode != 0:
        raise SystemExit("%s failed (%d):\n%s" % (" ".join(cmd), done.returncode, done.stdout[-3000:]))
    return elapsed


def nsis_stub():
    return first_existing("/usr/share/nsis/Stubs/zlib-x86-ansi", "/usr/share/nsis/Stubs/zlib-x86-unicode")
