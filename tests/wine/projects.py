"""Small setups for the end-to-end tests: a project file and its input files
written into a temporary folder, built with vorlune-build around the cross
built stub, and what an installation left behind read back from a prefix.

    with tempfile.TemporaryDirectory() as folder, harness.Prefix("x") as prefix:
        setup = projects.put_setup(prefix, projects.build(folder, PROJECT, {"a.txt": "A"}))
        result = prefix.launch('"%s" /a' % setup)
        assert projects.read_text(prefix, r"C:\\Program Files\\X\\a.txt") == "A"
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SETUP_PATH = r"C:\download\setup.exe"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PROGRAM_FILES = r"C:\Program Files"


def builder():
    path = os.path.join(harness.NATIVE_BUILD, "vorlune-build")
    if not os.path.exists(path):
        raise harness.HarnessError("missing %s (build the native build first)" % path)
    return path


def build_project(project, output):
    """Builds the setup of an existing project file; returns its path."""
    subprocess.run([builder(), "build", project, "-o", output, "--stub", harness.win_build_file("vorlune-stub.exe"),
                    "--quiet"], check=True, timeout=300)
    return output


def build(folder, project_text, files=None, name="setup"):
    """Writes `project_text` as <name>.toml and each {relative path: text or
    bytes} of `files` into `folder`, then builds <name>.exe there."""
    for relative, content in (files or {}).items():
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content.encode("cp1252") if isinstance(content, str) else content)
    project = os.path.join(folder, name + ".toml")
    with open(project, "w", encoding="utf-8") as f:
        f.write(project_text)
    return build_project(project, os.path.join(folder, name + ".exe"))


def build_demo(folder):
    """The shipped demo product, built as it stands."""
    return build_project(os.path.join(harness.SOURCE_DIR, "examples", "demo", "project.toml"),
                         os.path.join(folder, "setup.exe"))


def build_edited_demo(folder, edit):
    """The shipped demo copied into `folder`, its project text passed
    through `edit` (text in, text out), built as <folder>/setup.exe."""
    demo = os.path.join(folder, "demo")
    shutil.copytree(os.path.join(harness.SOURCE_DIR, "examples", "demo"), demo)
    project = os.path.join(demo, "project.toml")
    with open(project, encoding="utf-8") as f:
        text = edit(f.read())
    with open(project, "w", encoding="utf-8") as f:
        f.write(text)
    return build_project(project, os.path.join(folder, "setup.exe"))


def put_setup(prefix, setup, windows_path=SETUP_PATH):
    """Copies a built setup into the prefix; returns its Windows path."""
    return prefix.put_file(setup, windows_path)


def install_silently(prefix, setup, *context):
    """Copies a built setup into the prefix and installs it with /a, which
    must finish without a box; `context` leads the assertion message.
    Returns the launch result."""
    result = prefix.launch('"%s" /a' % put_setup(prefix, setup), timeout=300)
    assert not result.timed_out and result.boxes == [], context + (dialog_summary(result),)
    return result


def exists(prefix, windows_path):
    return os.path.exists(prefix.unix_path(windows_path))


def read_bytes(prefix, windows_path):
    """The bytes of a file in the prefix, or None when it is missing."""
    path = prefix.unix_path(windows_path)
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def read_text(prefix, windows_path):
    """A file the installer wrote (8-bit ANSI), or None when it is missing."""
    data = read_bytes(prefix, windows_path)
    return None if data is None else data.decode("cp1252")


def listing(prefix, windows_folder):
    """Names below a folder, relative and with backslashes; None when the
    folder is missing."""
    root = prefix.unix_path(windows_folder)
    if not os.path.isdir(root):
        return None
    names = []
    for parent, _, files in os.walk(root):
        for name in files:
            names.append(os.path.relpath(os.path.join(parent, name), root).replace("/", "\\"))
    return sorted(names, key=str.lower)


def uninstall_record(prefix, key_name):
    """{value name: data} of a product's uninstall record ({} when none)."""
    registry = prefix.registry()
    return {name: value.value for name, value in registry.values(UNINSTALL_KEY + "\\" + key_name).items()}


def user_home(prefix):
    """The Windows path of the prefix's one user's profile folder."""
    users = [u for u in os.listdir(os.path.join(prefix.drive_c, "users")) if u.lower() != "public"]
    assert len(users) == 1, users
    return "C:\\users\\" + users[0]


def read_links(prefix, links):
    """{link path: what read_link found (its "ok", target, icon, ...)} of the
    given shortcut files; a link it could not report on is missing."""
    result = prefix.run(harness.tool("read_link"), links, timeout=120)
    found = {}
    for line in result.stdout.splitlines():
        if line.startswith("{"):
            entry = json.loads(line)
            found[entry["link"]] = entry
    return found


def set_windows_version(prefix, version):
    """Makes the prefix's Wine report another Windows version ("win7",
    "winxp", ...) to the programs started afterwards."""
    prefix.run("reg", ["add", r"HKCU\Software\Wine", "/v", "Version", "/t", "REG_SZ", "/d", version, "/f"],
               timeout=120)
    prefix.wait_idle()


def run_summary(prefix, result, install_dir, headline):
    """A failure message for an installation that did not do what it
    should: the headline, then what the launcher printed, what the folder
    holds and the installation's log, so that a failure seen once can be
    understood without running it again."""
    lines = [headline, "launcher output:"] + ["    " + line for line in result.stdout.splitlines()]
    lines += ["    stderr: " + line for line in result.stderr.splitlines()[-20:]]
    lines.append("%s holds: %r" % (install_dir, listing(prefix, install_dir)))
    log = read_text(prefix, install_dir + r"\Install.LOG")
    lines += ["Install.LOG:"] + ["    " + line for line in (log or "(none)").splitlines()]
    return "\n".join(lines)


def dialog_summary(result):
    """(caption, first line of text) of every dialog a launch saw, for
    assertion messages."""
    return [(b["caption"], b["text"].split("\n")[0]) for b in result.boxes]
