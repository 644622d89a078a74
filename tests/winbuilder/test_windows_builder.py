"""The Windows builder (vorlune-build.exe, 64-bit) writes the same bytes as
the native one: the shipped demo, and a project that tries the Windows side
of file handling (a drive letter and backslashes, a relative output with
forward slashes, names beyond ASCII in folders, files and the project's own
path, CR LF line ends in the project, binary files holding CR LF and
Ctrl-Z, volume files beside the setup), and its extraction that does not
follow folder links. Each run has a fresh 64-bit prefix;
the native builds read the very same files, so modification times agree."""
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "wine"))
import harness  # noqa: E402
import projects  # noqa: E402

IMAGE_FILE_MACHINE_AMD64 = 0x8664
IMAGE_SUBSYSTEM_WINDOWS_CUI = 3


def windows_builder():
    path = os.environ.get("VORLUNE_WINDOWS_BUILDER",
                          os.path.join(harness.SOURCE_DIR, "build", "winbuilder", "vorlune-build.exe"))
    if not os.path.exists(path):
        raise harness.HarnessError("missing %s (build build/winbuilder first)" % path)
    return path


def run_windows_builder(prefix, args, cwd=None):
    result = prefix.run(windows_builder(), args, timeout=600, cwd=cwd)
    assert not result.timed_out, result
    assert result.exit_code == 0, (args, result.exit_code, result.stdout, result.stderr)
    return result


def read(path):
    with open(path, "rb") as f:
        return f.read()


def same_outputs(native_folder, windows_folder):
    """Every file the native build wrote, byte for byte in the Windows build's folder."""
    names = sorted(os.listdir(native_folder))
    assert sorted(os.listdir(windows_folder)) == names, (names, os.listdir(windows_folder))
    for name in names:
        a, b = read(os.path.join(native_folder, name)), read(os.path.join(windows_folder, name))
        assert a == b, "%s differs (%d bytes native, %d bytes Windows)" % (name, len(a), len(b))
    return names


# A project with names beyond ASCII and CR LF line ends (written as bytes,
# so the CR stays).
PROJECT = "\r\n".join([
    '[product]',
    'name = "Grüße Demo"',
    'registry_key = "Vorlune\\\\Grüße"',
    '[folders]',
    'install = "Grüße Demo"',
    '[flags]',
    'UninstallSupport = true',
    '[pages]',
    'license_files = ["Lizenz.txt"]',
    '[volumes]',
    'volume_max_size = "64K"',
    'setup_max_size = "32K"',
    '[data]',
    'chunk_size = 65536',
    '[[files]]',
    'source = "Nutzdaten/**/*"',
    '',
])


def write_fixture(folder):
    files = {
        "Lizenz.txt": "Lizenz\r\nZeile zwei\r\n\x1a nach Strg-Z\r\n".encode("cp1252"),
        "Nutzdaten/Müller/Grüße.txt": "Grüße\r\n".encode("cp1252"),
        "Nutzdaten/Ordner mit Leerzeichen/a b.txt": b"plain\n",
        # Incompressible, so the data area spills into volume files; CR LF
        # pairs, lone LFs and Ctrl-Z bytes that a text-mode read would change.
        "Nutzdaten/binär.bin": random.Random(18).randbytes(150000) +
        b"\r\n\n\x1a\r\n" * 100,
    }
    for relative, content in files.items():
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
    with open(os.path.join(folder, "Projekt.toml"), "wb") as f:
        f.write(PROJECT.encode("utf-8"))


def native_build(project, output):
    subprocess.run([projects.builder(), "build", project, "-o", output, "--stub",
                    harness.win_build_file("vorlune-stub.exe"), "--quiet"], check=True, timeout=300)


def test_program_is_64_bit():
    header = harness.pe_header(windows_builder())
    assert header["machine"] == IMAGE_FILE_MACHINE_AMD64, header
    assert header["subsystem"] == IMAGE_SUBSYSTEM_WINDOWS_CUI, header


def test_demo(work):
    native = os.path.join(work, "native")
    windows = os.path.join(work, "windows")
    os.makedirs(native)
    os.makedirs(windows)
    native_build(os.path.join(harness.SOURCE_DIR, "examples", "demo", "project.toml"), os.path.join(native, "setup.exe"))
    with harness.Prefix("winbuilder_demo", arch="win64") as prefix:
        run_windows_builder(prefix, [
            "build", harness.Prefix.windows_path(os.path.join(harness.SOURCE_DIR, "examples", "demo", "project.toml")),
            "-o", harness.Prefix.windows_path(os.path.join(windows, "setup.exe")),
            "--stub", harness.Prefix.windows_path(harness.win_build_file("vorlune-stub.exe")), "--quiet"])
        assert same_outputs(native, windows) == ["setup.exe"]
        extraction_does_not_follow_links(prefix, harness.Prefix.windows_path(os.path.join(windows, "setup.exe")))


def extraction_does_not_follow_links(prefix, setup):
    """`inspect --extract` on Windows: a folder link (a reparse point) below
    the chosen folder is refused, the files behind it stay untouched, and
    the other files are still extracted."""
    os.makedirs(prefix.unix_path(r"C:\Elsewhere"))
    prefix.link_folder(r"C:\Auszug\InstallDir\docs", r"C:\Elsewhere")
    result = prefix.run(windows_builder(), ["inspect", setup, "--extract", r"C:\Auszug"], timeout=300)
    assert result.exit_code == 1, result
    assert "InstallDir/docs is a symbolic link" in result.stderr, result.stderr
    assert os.listdir(prefix.unix_path(r"C:\Elsewhere")) == []
    with open(prefix.unix_path(r"C:\Auszug\InstallDir\samples\hello.vdemo"), "rb") as f:
        assert f.read() == read(os.path.join(harness.SOURCE_DIR, "examples", "demo", "payload", "samples", "hello.vdemo"))


def test_windows_names(work):
    source = os.path.join(work, "Projekt Ä")
    write_fixture(source)
    native = os.path.join(work, "native")
    os.makedirs(native)
    native_build(os.path.join(source, "Projekt.toml"), os.path.join(native, "setup.exe"))
    with harness.Prefix("winbuilder_names", arch="win64") as prefix:
        # On drive C: of the prefix, the modification times kept.
        project_folder = prefix.unix_path(r"C:\Projekt Ä")
        shutil.copytree(source, project_folder)
        os.makedirs(os.path.join(project_folder, "Ausgabe"))
        prefix.put_file(harness.win_build_file("vorlune-stub.exe"), r"C:\Werkzeug\vorlune-stub.exe")
        run_windows_builder(prefix, ["build", r"C:\Projekt Ä\Projekt.toml", "-o", "Ausgabe/setup.exe",
                                     "--stub", r"C:\Werkzeug\vorlune-stub.exe", "--quiet"], cwd=project_folder)
        names = same_outputs(native, os.path.join(project_folder, "Ausgabe"))
    assert len(names) > 1 and "setup.exe" in names, names


def test():
    test_program_is_64_bit()
    with tempfile.TemporaryDirectory(dir=os.path.join(harness.SOURCE_DIR, "build")) as work:
        test_demo(os.path.join(work, "demo"))
        test_windows_names(os.path.join(work, "names"))


if __name__ == "__main__":
    harness.main_guard(test)
