"""Helpers shared by the end-to-end tests that build setups and compare the
state of a Wine prefix before and after a run.

    setup = build_setup(project_toml, folder)        # vorlune-build build ...
    before = PrefixState.take(prefix)
    ... run something ...
    residue = PrefixState.take(prefix).changes_since(before)
"""
import json
import os
import re
import subprocess

import harness

# Registry data Wine itself rewrites on every start (device enumeration with
# the driver's date, which is the day of the start and so differs after
# midnight, and the display adapter's link value, which it writes or drops
# as its graphics driver starts), and the console defaults its console host stores the first
# time any console program (such as a batch through cmd.exe) opens a window.
VOLATILE_KEYS = (
    re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards(\\|$)", re.I),
    re.compile(r"^HKEY_CURRENT_USER\\Console(\\|$)", re.I),
    # Wine's own list of the machine's fonts, and the Windows 9x fonts key of
    # the 32-bit view, which only Wine's copy of that list writes (the stub
    # registers its fonts in the NT key).
    re.compile(r"^HKEY_CURRENT_USER\\Software\\Wine\\Fonts(\\|$)", re.I),
    re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Fonts$", re.I),
)
# Wine copies the machine's fonts into the fonts keys, by their Unix path
# through drive Z:, whenever the machine's fonts differ from what the prefix
# knows: a font package installed while a test runs shows up there. A font
# an installer registers is named by its file in the fonts folder.
FONTS_KEYS = re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\(Wow6432Node\\)?Microsoft\\Windows( NT)?\\CurrentVersion\\Fonts$",
                        re.I)
VOLATILE_VALUES = (
    re.compile(r"^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\(Control\\Class|Enum)\\.*\|(DriverDate|DriverDateData|SymbolicLinkValue|@)$", re.I),
)
# Files the harness writes itself (the box watcher's logs).
HARNESS_FILES = re.compile(r"^harness-boxes-\d+\.jsonl$")
HIVES = ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_USERS\\.DEFAULT")


def builder():
    return os.path.join(harness.NATIVE_BUILD, "vorlune-build")


def build_setup(project, output, extra_args=()):
    """Builds `project` (a .toml path) into `output`; volume files land beside it."""
    subprocess.run([builder(), "build", project, "-o", output, "--stub", harness.win_build_file("vorlune-stub.exe"),
                    "--quiet"] + list(extra_args), check=True, timeout=300)
    return output


def inspect(setup):
    out = subprocess.run([builder(), "inspect", setup, "--json"], check=True, timeout=120, capture_output=True)
    return json.loads(out.stdout.decode("utf-8"))


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def _flat_registry(registry):
    """{key: None, key|value: text} for every key and value of the hives."""
    flat = {}
    for hive in HIVES:
        current = None
        for line in registry.export(hive).splitlines():
            if line.startswith("["):
                current = line[1:-1]
                if not any(p.search(current) for p in VOLATILE_KEYS):
                    flat[current] = None
                continue
            if current is None or any(p.search(current) for p in VOLATILE_KEYS):
                continue
            name, _, data = line.partition("=")
            entry = current + "|" + (name.strip('"') if name != "@" else "@")
            if FONTS_KEYS.search(current) and data.startswith("1:'Z:"):
                continue
            if not any(p.search(entry) for p in VOLATILE_VALUES):
                flat[entry] = data
    return flat


def _files(drive_c):
    """{relative path: size or "dir"} of everything under drive_c."""
    found = {}
    for folder, dirs, names in os.walk(drive_c):
        for name in dirs:
            found[os.path.relpath(os.path.join(folder, name), drive_c)] = "dir"
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), drive_c)
            if folder == drive_c and HARNESS_FILES.match(name):
                continue
            found[rel] = os.lstat(os.path.join(folder, name)).st_size
    return found


class PrefixState:
    """The files under drive_c and the registry of a prefix at one moment."""

    def __init__(self, files, registry):
        self.files = files
        self.registry = registry

    @classmethod
    def take(cls, prefix):
        registry = prefix.registry()  # waits until the prefix is idle
        return cls(_files(prefix.drive_c), _flat_registry(registry))

    def changes_since(self, before, keep=()):
        """Lines describing what differs from `before`: "+file", "-file",
        "+[key]", "~key|value: old -> new", ... Entries matching one of the
        regular expressions in `keep` are left out."""
        out = []
        for path in sorted(set(self.files) | set(before.files)):
            old, new = before.files.get(path), self.files.get(path)
            if old == new or (old not in (None, "dir") and new not in (None, "dir")):
                continue  # same entry (a file's size may change, e.g. a log)
            out.append(("+file " if old is None else "-file " if new is None else "~file ") + path)
        for entry in sorted(set(self.registry) | set(before.registry), key=str.lower):
            old, new = before.registry.get(entry, "<none>"), self.registry.get(entry, "<none>")
            if entry not in before.registry:
                out.append("+reg " + entry + ("" if new is None else " = " + new))
            elif entry not in self.registry:
                out.append("-reg " + entry + ("" if old is None else " = " + old))
            elif old != new:
                out.append("~reg %s: %s -> %s" % (entry, old, new))
        return [line for line in out if not any(re.search(k, line, re.I) for k in keep)]

    def changed_files_since(self, before):
        """Files and folders that appeared or changed size since `before`."""
        return sorted(p for p in self.files if before.files.get(p) != self.files[p])
