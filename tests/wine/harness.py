"""Wine test harness: fresh prefixes, programs under Xvfb, the registry.

Python standard library only. A test does

    with harness.Prefix("stub_smoke") as prefix:
        result = prefix.launch(r'"C:\\x\\setup.exe" /a', answers=["ok"])
        assert result.exit_code == 1
        print(result.boxes[0]["text"])
        print(prefix.registry().value(r"HKLM\\Software\\Foo", "Bar"))

Every Prefix is a copy of one booted template (made once, under a lock, and
reused while Wine and the machine's fonts stay the same), so booting costs once per run while each
test starts from the same clean state. The template's user folders
(Desktop, Documents, ...) are real folders, not links into the Unix home, so
nothing a test installs lands outside its prefix.

Programs run in their own process group with a time limit; on expiry the
group is killed by its id and the prefix's wineserver is told to end its
processes (`wineserver -k` is per prefix). Nothing is ever killed by name.
"""

import fcntl
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.environ.get(
    "VORLUNE_SOURCE_DIR",
    os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
WIN_BUILD = os.environ.get("VORLUNE_WIN_BUILD", os.path.join(SOURCE_DIR, "build", "win"))
NATIVE_BUILD = os.environ.get("VORLUNE_NATIVE_BUILD", os.path.join(SOURCE_DIR, "build", "native"))
# Templates and per-test prefixes live here (shared by every build folder).
WINE_CACHE = os.environ.get("VORLUNE_WINE_CACHE", os.path.join(SOURCE_DIR, "build", "wine"))
# Set to keep the prefixes of a run for inspection.
KEEP_PREFIXES = os.environ.get("VORLUNE_KEEP_PREFIX", "") not in ("", "0")

# Bumped whenever the template preparation changes, so old caches are rebuilt.
TEMPLATE_REVISION = "4"
TEMPLATE_SETTINGS = (
    # A crash shows no Wine dialog that would wait for a click: the program
    # just ends, as a crash-reporting test expects.
    (r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "REG_DWORD", "0"),
    # Windows not handed to a window manager: with none running, Wine would
    # wait two seconds for each hidden window to be withdrawn.
    (r"HKCU\Software\Wine\X11 Driver", "Managed", "REG_SZ", "N"),
)
USER_FOLDERS = ("Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates")


class HarnessError(Exception):
    pass


def _die_with_parent():
    """preexec_fn: the child gets SIGTERM when the test process dies, so a
    test killed by CTest leaves no Xvfb or Wine process behind."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass
    os.setsid()


def _terminate(signum, frame):
    # Turn CTest's SIGTERM into an exception so `with Prefix(...)` cleans up.
    raise SystemExit(128 + signum)


try:
    signal.signal(signal.SIGTERM, _terminate)
except ValueError:  # not the main thread
    pass


def win_build_file(*parts):
    """Path of a file of the cross build; fails clearly when it is missing."""
    path = os.path.join(WIN_BUILD, *parts)
    if not os.path.exists(path):
        raise HarnessError("missing %s (build the cross build first)" % path)
    return path


def tool(name):
    """A Windows-side test tool built from tests/win/tools/<name>.cpp."""
    return win_build_file("tools", name + ".exe")


def _wine_env(prefix_path, arch, display=None, extra=None):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": prefix_path,
        "WINEARCH": arch,
        "WINEDEBUG": env.get("VORLUNE_WINEDEBUG", "-all"),
        # No Mono/Gecko download prompts, no menu entries in the Unix desktop.
        "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe=d",
        "LANG": "C.UTF-8",
        # LANG alone would lose to a LC_ALL of the machine: Wine takes its
        # ANSI and OEM code pages (1252 and 437 for C) and its Unix file
        # name encoding from the locale, and tests with names beyond ASCII
        # need the same ones everywhere.
        "LC_ALL": "C.UTF-8",
    })
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    if extra:
        env.update(extra)
    return env


def _wine_version():
    """The installed Wine's version, or None when it could not be asked."""
    try:
        return subprocess.run(["wine", "--version"], capture_output=True, text=True, timeout=60).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        return None


def _host_fonts():
    """A digest of the font files the machine gives Wine (through
    fontconfig). Wine writes the machine's fonts into the prefix's registry
    (the Fonts keys, HKCU\\Software\\Wine\\Fonts) whenever they differ from
    what the prefix knows, from whichever program starts first, 32-bit
    ones under Wow6432Node. A template booted before a font package came
    would make every test's first program rewrite those keys, which the
    residue checks then find; so the digest is part of the template's stamp
    and a changed set of fonts boots the template again. None when
    fontconfig could not be asked."""
    try:
        listed = subprocess.run(["fc-list", "--format", "%{file}\\n"], capture_output=True, timeout=120).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    files = sorted(set(listed.decode("utf-8", "replace").splitlines()))
    return "fonts %d %s" % (len(files), hashlib.sha1("\n".join(files).encode("utf-8")).hexdigest()[:16])


def _wait_wineserver(env, timeout):
    """`wineserver -w` with a limit; on expiry the prefix's processes are ended."""
    try:
        subprocess.run(["wineserver", "-w"], env=env, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return True
    except subprocess.TimeoutExpired:
        subprocess.run(["wineserver", "-k"], env=env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return False


# A minimal window manager configuration of our own, so that nothing of the
# machine's or the user's openbox setup (menus, themes, autostart) comes in.
_OPENBOX_CONFIG = ('<?xml version="1.0"?>\n'
                   '<openbox_config xmlns="http://openbox.org/3.4/rc"></openbox_config>\n')


def _stop_group(process):
    if process and process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


class Display:
    """An Xvfb server of our own on a free display number, with a window
    manager (openbox) in it as every real desktop has one: without one, Wine
    waits about a second for each window it hides or destroys to be
    withdrawn, which made every run with a window seconds slower than on a
    desktop. Both are started and stopped together."""

    def __init__(self, width=1024, height=768):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(write_fd)
        number = b""
        deadline = time.time() + 30
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.time() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        self.window_manager = None
        self._wm_dir = None
        if not number.strip():
            self.close()
            raise HarnessError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        try:
            self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def _start_window_manager(self):
        if not shutil.which("openbox"):
            raise HarnessError("openbox not found (scripts/install-deps.sh installs it)")
        self._wm_dir = tempfile.mkdtemp(prefix="vorlune-openbox-")
        config = os.path.join(self._wm_dir, "rc.xml")
        with open(config, "w") as f:
            f.write(_OPENBOX_CONFIG)
        ready = os.path.join(self._wm_dir, "ready")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.name, "HOME": self._wm_dir,
               "XDG_CONFIG_HOME": os.path.join(self._wm_dir, "config"),
               "XDG_CACHE_HOME": os.path.join(self._wm_dir, "cache"),
               "XDG_DATA_HOME": os.path.join(self._wm_dir, "data")}
        # --startup runs once openbox manages the screen: from then on a
        # window that is mapped or withdrawn gets its answer.
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable", "--config-file", config, "--startup", "touch " + ready],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        deadline = time.time() + 30
        while not os.path.exists(ready):
            if self.window_manager.poll() is not None or time.time() > deadline:
                raise HarnessError("openbox did not start on %s" % self.name)
            time.sleep(0.02)

    def close(self):
        _stop_group(self.window_manager)
        self.window_manager = None
        _stop_group(self.process)
        self.process = None
        if self._wm_dir:
            shutil.rmtree(self._wm_dir, ignore_errors=True)
            self._wm_dir = None


def _prepare_template(path, arch):
    env = _wine_env(path, arch)
    display = Display()
    try:
        env["DISPLAY"] = display.name
        subprocess.run(["wineboot", "-i"], env=env, timeout=600,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for key, name, kind, data in TEMPLATE_SETTINGS:
            subprocess.run(["wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"], env=env,
                           timeout=300, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _wait_wineserver(env, 300)
    finally:
        display.close()
    users = os.path.join(path, "drive_c", "users")
    for user in os.listdir(users):
        for folder in USER_FOLDERS:
            link = os.path.join(users, user, folder)
            if os.path.islink(link):
                os.unlink(link)
                os.mkdir(link)
    if not os.path.isfile(os.path.join(path, "system.reg")):
        raise HarnessError("wineboot left no registry in %s" % path)


def copy_template(arch, destination):
    """Copies the booted template prefix for `arch` to `destination`,
    making or remaking it first when it is missing or stale. The copy holds
    the template's lock shared, so a test that finds the template stale (the
    machine's fonts changed meanwhile) never removes it under a copy that
    another test is making."""
    if arch not in ("win32", "win64"):
        raise HarnessError("unknown WINEARCH %r" % arch)
    os.makedirs(WINE_CACHE, exist_ok=True)
    path = os.path.join(WINE_CACHE, "template-" + arch)
    stamp_path = os.path.join(path, ".vorlune-template")
    facts = (_wine_version(), TEMPLATE_REVISION, _host_fonts())
    stamp = " ".join(fact or "unknown" for fact in facts) + "\n"
    with open(os.path.join(WINE_CACHE, "template-%s.lock" % arch), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(stamp_path) as f:
                # A fact that could not be learnt this time (a machine too
                # busy to answer within the limit) keeps the template: it is
                # never removed on a guess.
                current = f.read() == stamp or None in facts
        except OSError:
            current = False
        if not current:
            building = path + ".building"
            shutil.rmtree(building, ignore_errors=True)
            shutil.rmtree(path, ignore_errors=True)
            _prepare_template(building, arch)
            with open(os.path.join(building, ".vorlune-template"), "w") as f:
                f.write(stamp)
            os.rename(building, path)
        fcntl.flock(lock, fcntl.LOCK_SH)
        subprocess.run(["cp", "-a", path, destination], check=True)


class Result:
    """What a finished program left: exit code, output, dialogs answered."""

    def __init__(self, exit_code, stdout, stderr, timed_out, boxes):
        self.exit_code = exit_code
        self.stdout = stdout
        self.stderr = stderr
        self.timed_out = timed_out
        self.boxes = boxes

    def __repr__(self):
        return "Result(exit_code=%r, timed_out=%r, boxes=%r)" % (self.exit_code, self.timed_out, self.boxes)


class Running:
    """A program started in a prefix; wait() ends it within the time limit."""

    def __init__(self, prefix, popen, timeout, box_log):
        self.prefix = prefix
        self.popen = popen
        self.deadline = time.time() + timeout
        self.box_log = box_log

    def wait(self):
        timed_out = False
        try:
            out, err = self.popen.communicate(timeout=max(0.0, self.deadline - time.time()))
        except subprocess.TimeoutExpired:
            timed_out = True
            self.prefix.kill_processes(self.popen)
            out, err = self.popen.communicate()
        self.prefix.wait_idle()
        stdout = out.decode("cp1252", "replace")
        stderr = err.decode("cp1252", "replace")
        code = self.popen.returncode
        # The launcher reports the child's whole 32-bit code; Wine passes 8 bits.
        found = re.findall(r"^launcher: exit code (\d+)\s*$", stdout, re.M)
        if found and not timed_out:
            code = int(found[-1])
        return Result(code, stdout, stderr, timed_out, self._boxes())

    def _boxes(self):
        if not self.box_log or not os.path.exists(self.box_log):
            return []
        with open(self.box_log, "rb") as f:
            lines = f.read().decode("cp1252", "replace").splitlines()
        return [json.loads(line) for line in lines if line.strip()]


KEEP_MARKER = ".vorlune-keep"


def _remove_abandoned_prefixes(root):
    """Deletes prefixes whose test process died without cleaning up (a test
    killed by CTest's time limit), except those kept on purpose."""
    for name in os.listdir(root):
        m = re.match(r".*-(\d+)-\d+-[^-]+$", name)
        path = os.path.join(root, name)
        if not m or os.path.exists(os.path.join(path, KEEP_MARKER)):
            continue
        try:
            os.kill(int(m.group(1)), 0)
        except ProcessLookupError:
            shutil.rmtree(path, ignore_errors=True)
        except PermissionError:
            pass


class Prefix:
    """A fresh Wine prefix, copied from the template, with its own display."""

    _counter = 0

    def __init__(self, name="test", arch=None):
        arch = arch or os.environ.get("WINEARCH", "win32")
        root = os.path.join(WINE_CACHE, "prefixes")
        os.makedirs(root, exist_ok=True)
        _remove_abandoned_prefixes(root)
        Prefix._counter += 1
        self.path = tempfile.mkdtemp(prefix="%s-%d-%d-" % (re.sub(r"[^\w.-]", "_", name), os.getpid(),
                                                          Prefix._counter), dir=root)
        os.rmdir(self.path)
        copy_template(arch, self.path)
        self.arch = arch
        self.drive_c = os.path.join(self.path, "drive_c")
        self._display = None
        self._boxes = 0

    # -- life time -------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        self.close(keep=KEEP_PREFIXES or (kind is not None and os.environ.get("VORLUNE_KEEP_FAILED")))
        return False

    def close(self, keep=False):
        env = self.env()
        subprocess.run(["wineserver", "-k"], env=env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _wait_wineserver(env, 60)
        if self._display:
            self._display.close()
            self._display = None
        if keep:
            open(os.path.join(self.path, KEEP_MARKER), "w").close()
            print("harness: prefix kept at %s" % self.path)
        else:
            shutil.rmtree(self.path, ignore_errors=True)

    @property
    def display(self):
        if self._display is None:
            self._display = Display()
        return self._display.name

    def env(self, extra=None):
        return _wine_env(self.path, self.arch, self._display.name if self._display else None, extra)

    # -- paths -----------------------------------------------------------

    def unix_path(self, windows_path):
        """C:\\... (or a relative path under C:) as a path in this prefix."""
        p = windows_path.replace("\\", "/")
        if re.match(r"^[A-Za-z]:", p):
            drive, p = p[0].lower(), p[2:]
            if drive == "z":
                return p
            if drive != "c":
                raise HarnessError("no drive %s: in a test prefix" % drive)
        p = p.lstrip("/")
        # Windows names are case-insensitive; follow existing entries.
        current = self.drive_c
        for part in [x for x in p.split("/") if x]:
            candidate = os.path.join(current, part)
            if not os.path.exists(candidate) and os.path.isdir(current):
                for entry in os.listdir(current):
                    if entry.lower() == part.lower():
                        candidate = os.path.join(current, entry)
                        break
            current = candidate
        return current

    @staticmethod
    def windows_path(unix_path):
        """A Unix path as Wine sees it through drive Z:."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    def link_folder(self, windows_link, windows_target):
        """Makes a folder link: a Unix symbolic link to a folder of the
        prefix, which Wine shows as a reparse point (attributes 0x410)."""
        link = self.unix_path(windows_link)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(self.unix_path(windows_target), link)
        return windows_link

    # -- what our 32-bit programs see ------------------------------------
    # In a 64-bit prefix the stub runs under WOW64: its Program Files and
    # system folders, and most of HKLM\\Software, are stored elsewhere.

    @property
    def program_files(self):
        """The Program Files folder a 32-bit program is given."""
        return r"C:\Program Files (x86)" if self.arch == "win64" else r"C:\Program Files"

    def wow_path(self, windows_path):
        """Where a file a 32-bit program writes at `windows_path` is stored."""
        if self.arch == "win64" and re.match(r"^c:\\windows\\system32(\\|$)", windows_path, re.I):
            return windows_path[:11] + "syswow64" + windows_path[19:]
        return windows_path

    def wow_key(self, key):
        """Where a value a 32-bit program writes under `key` is stored, as
        Wine 8 does it: HKLM\\Software goes to Wow6432Node, except the classes
        (but for their CLSID and Interface keys) and the fonts key, which
        both views share; HKCU is shared."""
        full = Registry.normalize(key)
        software = "HKEY_LOCAL_MACHINE\\Software\\"
        if self.arch != "win64" or not full.lower().startswith(software.lower()):
            return full
        rest = full[len(software):]
        parts = rest.lower().split("\\")
        if parts[0] == "classes":
            if len(parts) > 1 and parts[1] in ("clsid", "interface"):
                return software + "Classes\\Wow6432Node\\" + rest[len("classes\\"):]
            return full
        if parts[0] == "wow6432node" or parts[:4] == ["microsoft", "windows nt", "currentversion", "fonts"]:
            return full
        return software + "Wow6432Node\\" + rest

    @property
    def reg32(self):
        """The reg.exe that runs as a 32-bit program (its writes land where
        the stub's do)."""
        return r"C:\windows\syswow64\reg.exe" if self.arch == "win64" else "reg"

    def put_file(self, source, windows_path):
        """Copies a Unix file into the prefix; returns the Windows path."""
        target = self.unix_path(windows_path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target)
        return windows_path

    # -- running programs ------------------------------------------------

    def spawn(self, program, args=(), cwd=None, extra_env=None, output=subprocess.PIPE):
        """`wine program args...` (Wine rebuilds the command line) as a bare
        Popen. With `output` DEVNULL no pipe stays open in the processes the
        program leaves behind (explorer.exe inherits them), so popen.wait()
        ends with the program itself."""
        env = self.env(extra_env)
        env["DISPLAY"] = self.display
        return subprocess.Popen(["wine", program] + list(args), env=env, cwd=cwd, stdout=output, stderr=output,
                                stdin=subprocess.DEVNULL, preexec_fn=_die_with_parent)

    def start(self, program, args=(), timeout=120, cwd=None, extra_env=None, box_log=None):
        """Starts `wine program args...`; wait() collects its output."""
        return Running(self, self.spawn(program, args, cwd, extra_env), timeout, box_log)

    def run(self, program, args=(), timeout=120, cwd=None, extra_env=None):
        return self.start(program, args, timeout, cwd, extra_env).wait()

    def start_launch(self, command_line, answers=(), application="", folder="", timeout=120, cancel_progress_on=""):
        """Starts a program with this exact Windows command line, answering
        its dialogs with `answers` (ok, cancel, yes, no, ... or control ids).
        With `cancel_progress_on`, the progress window's Cancel button is
        pressed once a text of that window contains it."""
        self._boxes += 1
        box_log = os.path.join(self.drive_c, "harness-boxes-%d.jsonl" % self._boxes)
        extra = {
            "VORLUNE_LAUNCH_CMDLINE": command_line,
            "VORLUNE_LAUNCH_APP": application,
            "VORLUNE_LAUNCH_DIR": folder,
            "VORLUNE_BOX_LOG": "C:\\" + os.path.basename(box_log),
            "VORLUNE_BOX_ANSWERS": ",".join(str(a) for a in answers),
            "VORLUNE_CANCEL_PROGRESS": cancel_progress_on,
        }
        return self.start(tool("launcher"), (), timeout, None, extra, box_log)

    def launch(self, command_line, answers=(), application="", folder="", timeout=120, cancel_progress_on=""):
        return self.start_launch(command_line, answers, application, folder, timeout, cancel_progress_on).wait()

    def kill_processes(self, popen=None):
        """Ends a program that ran over its time: its process group by id,
        then every process of this prefix's wineserver."""
        if popen is not None and popen.poll() is None:
            try:
                os.killpg(popen.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        subprocess.run(["wineserver", "-k"], env=self.env(), timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_idle(self, timeout=120):
        """Waits until every process of the prefix has ended (`wineserver -w`)
        and the registry is saved to its files."""
        return _wait_wineserver(self.env(), timeout)

    # -- the screen ------------------------------------------------------

    def screenshot(self, png_path):
        """The whole virtual screen as a PNG (ImageMagick `import`)."""
        subprocess.run(["import", "-window", "root", png_path], env=self.env({"DISPLAY": self.display}), check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return png_path

    def wait_for_window(self, title_regex, timeout=60):
        """Waits for a visible window whose title matches; returns its X id or None."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_regex],
                                   env=self.env({"DISPLAY": self.display}), capture_output=True, text=True, timeout=30)
            ids = found.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        return None

    # -- the registry ----------------------------------------------------

    def registry(self):
        """The saved registry of the prefix (waits for the wineserver first)."""
        self.wait_idle()
        return Registry.load(self.path)

    def reg_query(self, key, recursive=True):
        """`wine reg query` text of a key (starts Wine; slower than registry())."""
        args = ["wine", "reg", "query", key] + (["/s"] if recursive else [])
        out = subprocess.run(args, env=self.env(), capture_output=True, timeout=120)
        self.wait_idle()
        return out.stdout.decode("cp1252", "replace")


# -- registry files ----------------------------------------------------------

REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD = 0, 1, 2, 3, 4, 7, 11


class RegValue:
    """One value: its type, the raw data Windows stores, and a decoded form."""

    def __init__(self, kind, raw):
        self.type = kind
        self.raw = raw

    @property
    def value(self):
        if self.type in (REG_SZ, REG_EXPAND_SZ):
            text = self.raw.decode("utf-16-le", "replace")
            return text[:-1] if text.endswith("\0") else text
        if self.type == REG_MULTI_SZ:
            text = self.raw.decode("utf-16-le", "replace").rstrip("\0")
            return text.split("\0") if text else []
        if self.type in (REG_DWORD, REG_QWORD) and len(self.raw) in (4, 8):
            return int.from_bytes(self.raw, "little")
        return self.raw

    def __eq__(self, other):
        return isinstance(other, RegValue) and (self.type, self.raw) == (other.type, other.raw)

    def __repr__(self):
        return "RegValue(%d, %r)" % (self.type, self.value)


def _unescape(text):
    out = []
    i = 0
    simple = {"n": "\n", "r": "\r", "t": "\t", "a": "\a", "b": "\b", "f": "\f", "v": "\v", "e": "\x1b",
              "\\": "\\", '"': '"'}
    while i < len(text):
        c = text[i]
        if c != "\\" or i + 1 == len(text):
            out.append(c)
            i += 1
            continue
        n = text[i + 1]
        if n in simple:
            out.append(simple[n])
            i += 2
        elif n == "x":
            m = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
            out.append(chr(int(m.group(0), 16)) if m else "x")
            i += 2 + (len(m.group(0)) if m else 0)
        elif n in "01234567":
            m = re.match(r"[0-7]{1,3}", text[i + 1:])
            out.append(chr(int(m.group(0), 8)))
            i += 1 + len(m.group(0))
        else:
            out.append(n)
            i += 2
    return "".join(out)


def _quoted_end(line, start):
    """Index of the closing quote of a quoted string beginning at `start`."""
    i = start + 1
    while i < len(line):
        if line[i] == "\\":
            i += 2
            continue
        if line[i] == '"':
            return i
        i += 1
    raise HarnessError("unterminated string in registry line: %r" % line)


def _parse_data(data):
    if data.startswith('"'):
        end = _quoted_end(data, 0)
        return RegValue(REG_SZ, (_unescape(data[1:end]) + "\0").encode("utf-16-le"))
    m = re.match(r'str\((\d+)\):"', data)
    if m:
        start = m.end() - 1
        end = _quoted_end(data, start)
        return RegValue(int(m.group(1)), (_unescape(data[start + 1:end]) + "\0").encode("utf-16-le"))
    if data.startswith("dword:"):
        return RegValue(REG_DWORD, int(data[6:].strip(), 16).to_bytes(4, "little"))
    m = re.match(r"hex(?:\(([0-9a-fA-F]+)\))?:(.*)$", data)
    if m:
        kind = int(m.group(1), 16) if m.group(1) else REG_BINARY
        digits = [x for x in m.group(2).replace(" ", "").split(",") if x]
        return RegValue(kind, bytes(int(x, 16) for x in digits))
    raise HarnessError("unknown registry data: %r" % data)


class Registry:
    """The hives of a prefix, read from system.reg / user.reg / userdef.reg.

    Key paths use the usual root names (HKLM, HKCU, HKCR, HKU\\.Default and
    the long forms); look-ups ignore case, as Windows does."""

    FILES = {"HKEY_LOCAL_MACHINE": "system.reg", "HKEY_CURRENT_USER": "user.reg",
             "HKEY_USERS\\.DEFAULT": "userdef.reg"}
    ROOTS = {"HKLM": "HKEY_LOCAL_MACHINE", "HKCU": "HKEY_CURRENT_USER", "HKU": "HKEY_USERS",
             "HKCR": "HKEY_LOCAL_MACHINE\\Software\\Classes",
             "HKEY_CLASSES_ROOT": "HKEY_LOCAL_MACHINE\\Software\\Classes"}

    def __init__(self, keys):
        # lower-case full path -> (path as written, {lower name: (name, RegValue)})
        self._keys = keys

    @classmethod
    def load(cls, prefix_path):
        keys = {}
        for root, name in cls.FILES.items():
            path = os.path.join(prefix_path, name)
            if os.path.exists(path):
                cls._read_file(path, root, keys)
        return cls(keys)

    @staticmethod
    def _read_file(path, root, keys):
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        lines = text.split("\n")
        current = None
        i = 0
        while i < len(lines):
            line = lines[i].rstrip("\r")
            i += 1
            while line.endswith("\\") and i < len(lines) and not line.startswith("["):
                line = line[:-1] + lines[i].strip()
                i += 1
            if line.startswith("["):
                end = line.rfind("]")
                name = _unescape(line[1:end].replace("\\\\", "\x00")).replace("\x00", "\\")
                full = root + "\\" + name
                current = keys.setdefault(full.lower(), (full, {}))[1]
            elif current is not None and (line.startswith('"') or line.startswith("@=")):
                if line.startswith("@="):
                    name, data = "", line[2:]
                else:
                    end = _quoted_end(line, 0)
                    name, data = _unescape(line[1:end]), line[end + 2:]
                current[name.lower()] = (name, _parse_data(data))

    @classmethod
    def normalize(cls, key):
        key = key.strip("\\")
        head, _, rest = key.partition("\\")
        head = cls.ROOTS.get(head.upper(), head.upper())
        full = head + ("\\" + rest if rest else "")
        if full.upper().startswith("HKEY_USERS\\.DEFAULT"):
            return "HKEY_USERS\\.DEFAULT" + full[len("HKEY_USERS\\.DEFAULT"):]
        return full

    def has_key(self, key):
        return self.normalize(key).lower() in self._keys

    def get(self, key, name=""):
        """The RegValue of `name` ("" for the default value) or None."""
        entry = self._keys.get(self.normalize(key).lower())
        if entry is None:
            return None
        found = entry[1].get(name.lower())
        return found[1] if found else None

    def value(self, key, name=""):
        found = self.get(key, name)
        return None if found is None else found.value

    def values(self, key):
        """{name: RegValue} of a key (empty when missing)."""
        entry = self._keys.get(self.normalize(key).lower())
        return {n: v for n, v in entry[1].values()} if entry else {}

    def subkeys(self, key):
        """Names of the direct subkeys of a key."""
        base = self.normalize(key).lower() + "\\"
        names = set()
        for lower, (full, _) in self._keys.items():
            if lower.startswith(base):
                names.add(full[len(base):].split("\\")[0])
        return sorted(names, key=str.lower)

    def export(self, key):
        """A stable text form of a key and everything below it, for comparing
        registry states or showing them in a failure message."""
        base = self.normalize(key).lower()
        out = []
        for lower in sorted(self._keys):
            if lower == base or lower.startswith(base + "\\"):
                full, values = self._keys[lower]
                out.append("[%s]" % full)
                for vlower in sorted(values):
                    name, v = values[vlower]
                    out.append("%s=%d:%r" % ('"%s"' % name if name else "@", v.type, v.value))
        return "\n".join(out) + ("\n" if out else "")

    @staticmethod
    def diff(before, after, key):
        """Lines of export(key) that appeared (+) or disappeared (-)."""
        old = before.export(key).splitlines()
        new = after.export(key).splitlines()
        old_set, new_set = set(old), set(new)
        return (["-" + line for line in old if line not in new_set] +
                ["+" + line for line in new if line not in old_set])


# -- the PE header -------------------------------------------------------------

def pe_header(path):
    """Machine, subsystem, characteristics and section names of a PE file."""
    with open(path, "rb") as f:
        data = f.read(4096)
    if data[:2] != b"MZ":
        raise HarnessError("%s: no MZ header" % path)
    pe = int.from_bytes(data[0x3C:0x40], "little")
    if data[pe:pe + 4] != b"PE\0\0":
        raise HarnessError("%s: no PE signature" % path)
    coff = pe + 4
    machine = int.from_bytes(data[coff:coff + 2], "little")
    sections = int.from_bytes(data[coff + 2:coff + 4], "little")
    optional_size = int.from_bytes(data[coff + 16:coff + 18], "little")
    characteristics = int.from_bytes(data[coff + 18:coff + 20], "little")
    optional = coff + 20
    magic = int.from_bytes(data[optional:optional + 2], "little")
    subsystem = int.from_bytes(data[optional + 68:optional + 70], "little")
    table = optional + optional_size
    names = [data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("latin-1") for i in range(sections)]
    return {"machine": machine, "magic": magic, "subsystem": subsystem,
            "characteristics": characteristics, "sections": names}


def main_guard(test):
    """Runs a test function as a script: exit 0 on success, 1 with the
    assertion shown on failure (CTest reads the exit code)."""
    try:
        test()
    except AssertionError as e:
        import traceback
        traceback.print_exc()
        print("FAILED: %s" % e)
        sys.exit(1)
    print("OK")
