"""vorlune-build as a vendor's script or terminal meets it: the usage, the
exit statuses, refusals that leave every file as it was, a setup cut short,
names in UTF-8, and progress only on a terminal. Runs the native builder
alone; no Wine prefix is needed."""
import json
import os
import pty
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

PROJECT = """\
[product]
name = "Caf\u00e9"
[pages]
license_files = ["Lizenz M\u00fcller.txt"]
[[files]]
source = "payload/**"
"""

PAYLOAD = {
    "payload/M\u00fcller/notes.txt": b"notes",
    "payload/docs/manual.txt": b"manual",
    "payload/big.bin": os.urandom(3 << 20),
}


def run(args, **kwargs):
    return subprocess.run([projects.builder()] + args, capture_output=True, timeout=300, **kwargs)


def snapshot(folder):
    """{relative path: bytes} of every file below `folder`."""
    files = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def make_project(root):
    for relative, data in PAYLOAD.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    with open(os.path.join(root, "Lizenz M\u00fcller.txt"), "w", encoding="utf-8") as f:
        f.write("Gr\u00fc\u00dfe\n")
    with open(os.path.join(root, "project.toml"), "w", encoding="utf-8") as f:
        f.write(PROJECT)
    return os.path.join(root, "project.toml")


def check_command_line():
    done = run([])
    assert done.returncode == 106, done
    out = done.stdout.decode()
    assert "Usage: vorlune-build" in out and "Exit status:" in out and "109" in out, out
    for args, status in [(["build"], 106), (["bogus"], 106), (["build", "no-such.toml"], 105),
                         (["build", __file__, "extra"], 109), (["build", __file__, "--jobs", "0"], 105)]:
        done = run(args)
        assert done.returncode == status, (args, done)


def check_refusals(root, project, stub):
    """Each refused before packing, with exit status 1 and its reason; no file
    changes and no temporary file is left."""
    before = snapshot(root)
    cases = [
        (["-o", project], "that is the project file"),
        (["-o", os.path.join(root, "payload", "docs", "manual.txt")], "that is a file of files[0]"),
        (["-o", os.path.join(root, "Lizenz M\u00fcller.txt")], "that is the file named by pages.license_files"),
        (["-o", stub], "that is the installer stub"),
        (["-o", ""], "-o needs a file name"),
        (["-o", os.path.join(root, "missing", "setup.exe")], "does not exist; create it first"),
        (["-o", os.path.join(root, "payload")], "it is a folder"),
        (["--stub", os.path.join(root, "payload", "docs", "manual.txt")], "cannot carry a setup: not an executable"),
        (["--stub", os.path.join(root, "none.exe")], "cannot be read"),
    ]
    for extra, message in cases:
        args = ["build", project] + extra
        if "--stub" not in extra:
            args += ["--stub", stub]
        done = run(args)
        err = done.stderr.decode("utf-8")
        assert done.returncode == 1, (extra, done)
        assert message in err, (extra, err)
        assert "project.toml:" not in err or "--stub" not in extra, err  # a bad stub is not the project's fault
        assert snapshot(root) == before, extra


def check_volume_named_like_the_setup(root, stub):
    """Volumes get their names only after packing; one that would be the
    setup itself is still refused before anything is written."""
    folder = os.path.join(root, "clash")
    os.makedirs(os.path.join(folder, "payload"))
    with open(os.path.join(folder, "payload", "r.bin"), "wb") as f:
        f.write(os.urandom(5000))
    project = os.path.join(folder, "p.toml")
    with open(project, "w", encoding="utf-8") as f:
        f.write('[product]\nname = "C"\n[[files]]\nsource = "payload/*"\n'
                '[volumes]\nbase_name = "clash"\nsetup_max_size = 1000\nvolume_max_size = 3000\n')
    done = run(["build", project, "-o", os.path.join(folder, "clash2.ZOR"), "--stub", stub])
    assert done.returncode == 1, done
    assert "refusing to write volume clash2.ZOR" in done.stderr.decode() and "the setup itself" in done.stderr.decode(), done
    assert sorted(os.listdir(folder)) == ["p.toml", "payload"], os.listdir(folder)


def check_build_and_inspect(root, project, stub):
    setup = os.path.join(root, "out.exe")
    done = run(["build", project, "-o", setup, "--stub", stub])
    # Not a terminal: nothing at all, so that scripts see stable output.
    assert done.returncode == 0 and done.stdout == b"" and done.stderr == b"", done

    done = run(["inspect", setup])
    assert done.returncode == 0, done
    text = done.stdout.decode("utf-8")  # UTF-8, not code page 1252
    assert "Caf\u00e9" in text and "?:\\InstallDir\\M\u00fcller\\notes.txt" in text, text
    assert "Files: 3" in text, text
    done = run(["inspect", setup, "--json"])
    info = json.loads(done.stdout.decode("ascii"))
    targets = sorted(f["Target"] for f in info["Files"])
    assert targets == ["?:\\InstallDir\\M\u00fcller\\notes.txt", "?:\\InstallDir\\big.bin",
                       "?:\\InstallDir\\docs\\manual.txt"], targets
    assert info["Settings"]["LicenseTexts"] == ["Gr\u00fc\u00dfe\r\n"], info["Settings"]["LicenseTexts"]

    out = os.path.join(root, "extracted")
    done = run(["inspect", setup, "--extract", out])
    assert done.returncode == 0, done
    with open(os.path.join(out, "InstallDir", "M\u00fcller", "notes.txt"), "rb") as f:
        assert f.read() == b"notes"

    # Cut short: refused with the reason, no matching checksum, no volume asked for.
    with open(setup, "rb") as f:
        data = f.read()
    cut = os.path.join(root, "cut.exe")
    with open(cut, "wb") as f:
        f.write(data[:-1000])
    for args in (["inspect", cut], ["inspect", cut, "--extract", os.path.join(root, "cut-out")]):
        done = run(args)
        err = done.stderr.decode("utf-8")
        assert done.returncode == 1, done
        assert "the setup is truncated" in err and ".ZOR" not in err, err
        assert b"ImageChecksumMatches" not in done.stdout, done.stdout
    return setup


def on_terminal(args):
    """(exit status, everything written) with standard error on a terminal."""
    leader, follower = pty.openpty()
    process = subprocess.Popen([projects.builder()] + args, stdout=subprocess.DEVNULL, stderr=follower)
    os.close(follower)
    chunks = []
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:
            break
        if not chunk:
            break
        chunks.append(chunk)
    os.close(leader)
    return process.wait(timeout=300), b"".join(chunks).decode("utf-8")


def check_terminal(root, project, stub):
    status, shown = on_terminal(["build", project, "-o", os.path.join(root, "tty.exe"), "--stub", stub])
    assert status == 0, shown
    assert "\rvorlune-build: packing " in shown and " files, " in shown, repr(shown)
    assert "vorlune-build: wrote " in shown, repr(shown)
    # One line rewritten in place: the only line break is the summary's.
    assert shown.count("\n") == 1, repr(shown)
    status, shown = on_terminal(["build", project, "-o", os.path.join(root, "quiet.exe"), "--stub", stub, "-q"])
    assert status == 0 and shown == "", repr(shown)


def test():
    stub = harness.win_build_file("vorlune-stub.exe")
    check_command_line()
    with tempfile.TemporaryDirectory() as root:
        project = make_project(root)
        check_refusals(root, project, stub)
        check_volume_named_like_the_setup(root, stub)
        check_build_and_inspect(root, project, stub)
        check_terminal(root, project, stub)


if __name__ == "__main__":
    harness.main_guard(test)
