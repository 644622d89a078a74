"""An interactive installation of the demo, driven page by page through the
dialogs' own controls: language, greeting, license, readme, folder (with the
root-folder refusal and a folder nothing can be written in) and summary
pages, then the files are there. A second run in German answers the
"already installed" question, whose buttons carry the German words. Cancel
on each page leaves nothing installed. Every page is saved as a screenshot
in the build folder (artifacts/wizard/) and must sit in the screen's middle."""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

INSTALL_DIR = r"C:\Program Files\Vorlune Demo"
SETUP = r"C:\download\setup.exe"
ARTIFACTS = os.path.join(harness.NATIVE_BUILD, "artifacts", "wizard")
NEXT, CANCEL, FOLDER_EDIT, LANGUAGES = 1001, 1003, 1015, 1017
IDOK, IDYES, IDNO = 1, 6, 7


def build_demo(folder):
    """The demo with a finish action, so the summary page is shown, and a
    phase delay."""
    def edit(text):
        text = text.replace('readme_files = ["readme.txt"]\n',
                            'readme_files = ["readme.txt"]\nfinish_open = "%InstallDir%\\\\docs\\\\manual.txt"\n')
        # Phases that last long enough for the progress window to be seen.
        return text + "\n[system]\nphase_delay = 700\n"
    return projects.build_edited_demo(folder, edit)


def ansi(text):
    # page_driver writes each byte as one code point.
    return text.encode("latin-1").decode("cp1252")


class Wizard:
    """The setup's dialogs as page_driver sees them."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.shots = []

    def tool(self, args):
        # Not prefix.run, which waits for every process of the prefix (the
        # setup too); and output to a file, not a pipe, because a desktop
        # process that the tool's start may launch inherits the pipe.
        env = self.prefix.env({"DISPLAY": self.prefix.display})
        with tempfile.TemporaryFile() as out:
            code = subprocess.run(["wine", harness.tool("page_driver")] + args, env=env, stdout=out,
                                  stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=60).returncode
            out.seek(0)
            text = out.read().decode("cp1252", "replace")
        assert code == 0, (args, code, text)
        return text

    def dialogs(self):
        found = []
        for line in self.tool(["list"]).splitlines():
            if line.strip():
                d = json.loads(line)
                d["caption"] = ansi(d["caption"])
                for c in d["controls"]:
                    c["text"] = ansi(c["text"])
                d["ids"] = {c["id"]: c for c in d["controls"]}
                found.append(d)
        return found

    def wait(self, kind, timeout=90, also=()):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for d in self.dialogs():
                if page_kind(d) == kind or page_kind(d) in also:
                    time.sleep(0.3)  # let it finish painting
                    return d
            time.sleep(0.3)
        raise AssertionError("no %s page appeared; dialogs: %r" % (kind, self.dialogs()))

    def drive(self, verb, d, control, *rest):
        self.tool([verb, d["handle"], str(control)] + list(rest))

    def press(self, d, control):
        self.drive("press", d, control)

    def shot(self, name, d):
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, "%02d-%s.png" % (len(self.shots) + 1, name))
        self.prefix.screenshot(path)
        self.shots.append(path)
        left, top, right, bottom = d["rect"]
        width, height = d["screen"]
        assert abs((left + right) - width) <= 2 and abs((top + bottom) - height) <= 2, (name, d["rect"], d["screen"])


def page_kind(d):
    ids = d["ids"]
    if LANGUAGES in ids:
        return "language"
    if FOLDER_EDIT in ids:
        return "folder"
    if 1025 in ids:
        return "summary"
    if 1005 in ids:
        return "license" if d["caption"] in ("License agreement", "Lizenzvereinbarung") else "readme"
    if 1007 in ids:
        return "progress"
    if NEXT in ids and CANCEL in ids:
        return "greeting"
    if any(i in ids for i in (IDOK, IDYES, IDNO)):
        return "box"
    return "other"


def installed(prefix):
    return os.path.exists(prefix.unix_path(INSTALL_DIR))


def wait_end(running):
    result = running.wait()
    assert not result.timed_out, result
    assert result.exit_code == 1, result
    return result


def interactive_install(prefix, wizard):
    running = prefix.start(SETUP, timeout=600)
    page = wizard.wait("language")
    assert [page["ids"][LANGUAGES]] and page["ids"][NEXT]["text"] == "&Next >", page
    wizard.shot("language", page)
    wizard.press(page, NEXT)

    page = wizard.wait("greeting")
    assert page["caption"] == "Welcome", page
    assert page["ids"][1009]["text"].startswith("Welcome to the setup of Vorlune Demo."), page
    wizard.shot("greeting", page)
    wizard.press(page, NEXT)

    page = wizard.wait("license")
    assert page["ids"][NEXT]["text"] == "I &accept", page
    wizard.shot("license", page)
    wizard.press(page, NEXT)

    page = wizard.wait("readme")
    assert page["caption"] == "Information", page
    wizard.shot("readme", page)
    wizard.press(page, NEXT)

    page = wizard.wait("folder")
    assert page["caption"] == "Installation folder", page
    assert page["ids"][FOLDER_EDIT]["text"] == INSTALL_DIR, page
    wizard.shot("folder", page)

    # A drive's root folder is refused, and the page comes back.
    wizard.drive("settext", page, FOLDER_EDIT, "C:\\")
    wizard.press(page, NEXT)
    box = wizard.wait("box")
    assert box["caption"] == "Error", box
    assert "cannot be installed in the root folder" in " ".join(c["text"] for c in box["controls"]), box
    wizard.shot("root-refused", box)
    wizard.press(box, IDOK)

    # A folder in which no file can be created is refused after it exists.
    locked = prefix.unix_path(r"C:\Locked")
    os.makedirs(locked, exist_ok=True)
    if subprocess.run(["chattr", "+i", locked], stderr=subprocess.DEVNULL).returncode == 0:
        try:
            page = wizard.wait("folder")
            wizard.drive("settext", page, FOLDER_EDIT, r"C:\Locked")
            wizard.press(page, NEXT)
            box = wizard.wait("box")
            text = " ".join(c["text"] for c in box["controls"])
            assert box["caption"] == "Error" and r"Files cannot be written in the folder C:\Locked." in text, box
            wizard.shot("not-writable", box)
            wizard.press(box, IDOK)
            page = wizard.wait("folder")
        finally:
            subprocess.run(["chattr", "-i", locked])
        assert os.listdir(locked) == []
    else:
        print("test_wizard: chattr unavailable, the not-writable folder is not tried")

    page = wizard.wait("folder")
    wizard.drive("settext", page, FOLDER_EDIT, INSTALL_DIR)
    wizard.press(page, NEXT)

    page = wizard.wait("progress", timeout=300, also=("summary", "box"))
    if page_kind(page) == "progress":  # caught while it shows; demos install fast
        assert page["caption"] == "Installing Vorlune Demo", page
        wizard.shot("progress", page)
    page = wizard.wait("summary", timeout=300, also=("box",))
    if page_kind(page) == "box":
        wizard.press(page, IDNO)
        wait_end(running)
        with open(prefix.unix_path(INSTALL_DIR + r"\uninstall\Install.LOG"), "rb") as f:
            return "the installation had problems, so no summary page:\n" + f.read().decode("cp1252")[-3000:]
    assert page["caption"] == "Installation complete", page
    wizard.shot("summary", page)
    wizard.press(page, 1023)  # untick "open the document" so nothing is opened
    time.sleep(0.5)
    wizard.press(page, NEXT)
    wait_end(running)
    for name in (r"demo.cmd", r"docs\manual.txt", r"uninstall\Uninstall.exe"):
        assert os.path.isfile(prefix.unix_path(INSTALL_DIR + "\\" + name)), name
    return None


def german_question(prefix, wizard):
    """The earlier installation is found; the question speaks German."""
    running = prefix.start(SETUP, timeout=600)
    page = wizard.wait("language")
    german = [c for c in page["controls"] if c["id"] == LANGUAGES]
    assert german, page
    wizard.drive("select", page, LANGUAGES, "1")
    time.sleep(0.5)
    page = wizard.wait("language")
    assert page["ids"][NEXT]["text"] == "&Weiter >", page
    wizard.press(page, NEXT)
    for kind in ("greeting", "license", "readme"):
        page = wizard.wait(kind)
        wizard.press(page, NEXT)
    box = wizard.wait("box")
    assert box["caption"] == "Vorlune Demo ist bereits installiert", box
    buttons = {c["id"]: c["text"] for c in box["controls"] if c["class"].lower() == "button" and c["visible"]}
    assert buttons == {IDYES: "&Ja", IDNO: "&Nein"}, box
    wizard.shot("already-installed-de", box)
    wizard.press(box, IDNO)
    wait_end(running)


def cancel_on_each_page(wizard_prefix):
    order = ["language", "greeting", "license", "readme", "folder"]
    for stop in order:
        wizard = Wizard(wizard_prefix)
        running = wizard_prefix.start(SETUP, timeout=600)
        for kind in order:
            page = wizard.wait(kind)
            if kind == stop:
                wizard.press(page, CANCEL)
                break
            wizard.press(page, NEXT)
        wait_end(running)
        assert not installed(wizard_prefix), stop
        registry = wizard_prefix.registry()
        assert not registry.has_key(r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlune Demo"), stop


def test():
    with tempfile.TemporaryDirectory() as folder:
        setup = build_demo(folder)
        with harness.Prefix("wizard_cancel") as prefix:
            prefix.put_file(setup, SETUP)
            cancel_on_each_page(prefix)
        with harness.Prefix("wizard") as prefix:
            prefix.put_file(setup, SETUP)
            wizard = Wizard(prefix)
            problem = interactive_install(prefix, wizard)
            german_question(prefix, wizard)
            print("test_wizard: screenshots:\n  " + "\n  ".join(wizard.shots))
            assert problem is None, problem


if __name__ == "__main__":
    harness.main_guard(test)
