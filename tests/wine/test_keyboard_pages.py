"""The pages by keyboard. Each page opens with the focus where the user
types or chooses (the language list, the password field, the license text
with nothing of it selected, the folder field; on the summary page its
first box), and Tab walks the controls of the language, folder and summary
pages in their order and comes round again. Space then clears the summary
page's boxes, so nothing is run or opened at the end; Esc and the close box
leave that page (it has no Cancel) open. Before that, two runs end on a
page as its Cancel ends them: the close box of the greeting page, and Esc
on the license page with the focus in its text; neither leaves anything
installed. Keys are posted to the focused control, where the page's own
dialog loop handles them as it handles real keys. Screenshots: the language
page as it opens, the license page with the focus in its text, the folder
page with the focus moved to Browse and the summary page with its boxes
cleared (artifacts/keyboard in the native build folder, or
VORLUNE_ARTIFACTS)."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402
import test_wizard as pages  # noqa: E402  the page reader and driver of the wizard test

SETUP = r"C:\download\setup.exe"
RAN = r"C:\ran-at-exit.txt"
SECRET = "Open sesame"
ARTIFACTS = os.environ.get("VORLUNE_ARTIFACTS", os.path.join(harness.NATIVE_BUILD, "artifacts", "keyboard"))
NEXT, CANCEL, TEXT, BROWSE, FOLDER, LANGUAGES, PASSWORD = 1001, 1003, 1005, 1013, 1015, 1017, 1019
OPEN, RUN, VIEW_LOG = 1023, 1025, 1027


def build_setup(folder):
    """The demo with a password and all three boxes on its summary page: a
    document to open, a command to run (which leaves a file behind) and the
    log."""
    def edit(text):
        text = text.replace('readme_files = ["readme.txt"]\n',
                            'readme_files = ["readme.txt"]\n'
                            'finish_open = "%InstallDir%\\\\docs\\\\manual.txt"\n'
                            'finish_run = "cmd /c echo ran > ' + RAN.replace("\\", "\\\\") + '"\n')
        text = text.replace("AlwaysWriteLog = true\n", "AlwaysWriteLog = true\nOfferShowLog = true\n")
        return text.replace("[product]\n", '[product]\npassword = "%s"\n' % SECRET)
    return projects.build_edited_demo(folder, edit)


class Keyboard:
    def __init__(self, wizard):
        self.wizard = wizard

    def focus(self, kind):
        """The focused control's id once the page shows it (a page takes its
        first focus as it opens, a key a moment after it is posted)."""
        page = None
        for _ in range(20):
            page = self.wizard.wait(kind)
            if page["focus"]:
                return page["focus"], page
            time.sleep(0.2)
        return 0, page

    def tab_through(self, kind, order):
        """From the first focus, Tab visits `order` and comes back to its start."""
        first, page = self.focus(kind)
        assert first == order[0], (kind, "first focus", first, page)
        seen = [first]
        for wanted in order[1:] + order[:1]:
            self.wizard.drive("key", page, "tab")
            focus = seen[-1]
            for _ in range(20):
                focus, page = self.focus(kind)
                if focus != seen[-1]:
                    break
            seen.append(focus)
            assert focus == wanted, (kind, "Tab order", seen, order)
        return page

    def press_key_on(self, kind, control, key):
        focus, page = self.focus(kind)
        assert focus == control, (kind, focus, control)
        self.wizard.drive("key", page, key)


def shot(wizard, name, page):
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name + ".png")
    wizard.prefix.screenshot(path)
    wizard.shots.append(path)
    return path


def password_page(wizard):
    """The password page once it shows a focus (the wizard test's reader
    takes it for a greeting: it has the same buttons)."""
    page = None
    for _ in range(300):
        page = next((d for d in wizard.dialogs() if PASSWORD in d["ids"]), None)
        if page and page["focus"]:
            return page
        time.sleep(0.3)
    raise AssertionError("no password page with a focus; last seen: %r" % page)


def checked(page, control):
    return page["ids"][control]["checked"] == 1


def enter_password(wizard):
    page = password_page(wizard)
    assert page["focus"] == PASSWORD, ("password", page)
    wizard.drive("settext", page, PASSWORD, SECRET)
    wizard.press(page, NEXT)


def leave_early(prefix, keys, stop, leave):
    """One run up to page `stop`, left there by `leave` (Esc or the close
    box): the setup ends at once, as on Cancel, with nothing installed. A
    key the page ignored would leave it waiting until the run times out."""
    wizard = keys.wizard
    running = prefix.start(SETUP, timeout=240)
    for kind in ("language", "greeting", "license"):
        first, page = keys.focus(kind)
        if kind == stop:
            leave(wizard, page)
            break
        wizard.press(page, NEXT)
        if kind == "greeting":
            enter_password(wizard)
    result = running.wait()
    assert not result.timed_out, (stop, "the page did not end the run", result)
    assert result.exit_code == 1, (stop, result)
    assert not pages.installed(prefix), stop


def close_box(wizard, page):
    wizard.tool(["close", page["handle"]])


def escape_in_license_text(wizard, page):
    assert page["focus"] == TEXT, ("license", "first focus", page)
    wizard.drive("key", page, "escape")


def test():
    with tempfile.TemporaryDirectory() as folder:
        setup = build_setup(folder)
        with harness.Prefix("keyboard_pages") as prefix:
            prefix.put_file(setup, SETUP)
            wizard = pages.Wizard(prefix)
            keys = Keyboard(wizard)
            leave_early(prefix, keys, "greeting", close_box)
            leave_early(prefix, keys, "license", escape_in_license_text)

            running = prefix.start(SETUP, timeout=600)
            first, page = keys.focus("language")
            shot(wizard, "language-focus-on-list", page)
            page = keys.tab_through("language", [LANGUAGES, NEXT, CANCEL])
            wizard.press(page, NEXT)
            first, page = keys.focus("greeting")
            assert first == NEXT, ("greeting", first, page)
            wizard.press(page, NEXT)

            enter_password(wizard)

            # The license text, not accept: Enter or Space there accepts nothing.
            for kind, focus in (("license", TEXT), ("readme", NEXT)):
                first, page = keys.focus(kind)
                assert first == focus, (kind, first, page)
                if kind == "license":
                    time.sleep(0.5)
                    page = wizard.wait("license")
                    start, end = page["ids"][TEXT]["selection"]
                    assert start == end, ("the license text opens selected", start, end)
                    shot(wizard, "license-focus-on-text", page)
                wizard.press(page, NEXT)

            keys.tab_through("folder", [FOLDER, BROWSE, NEXT, CANCEL])
            wizard.drive("key", wizard.wait("folder"), "tab")
            focus, page = keys.focus("folder")
            assert focus == BROWSE, (focus, page)
            time.sleep(0.5)  # the focus frame is drawn
            shot(wizard, "folder-focus-on-browse", page)
            wizard.press(page, NEXT)

            page = wizard.wait("summary", timeout=300)
            assert all(page["ids"][c]["visible"] for c in (RUN, OPEN, VIEW_LOG)), page
            assert checked(page, RUN) and checked(page, OPEN) and not checked(page, VIEW_LOG), page
            page = keys.tab_through("summary", [RUN, OPEN, VIEW_LOG, NEXT])
            # Space on the focused box clears it, then Tab to the next one.
            keys.press_key_on("summary", RUN, "space")
            wizard.drive("key", page, "tab")
            keys.press_key_on("summary", OPEN, "space")
            time.sleep(0.5)
            page = wizard.wait("summary")
            assert not checked(page, RUN) and not checked(page, OPEN), page
            shot(wizard, "summary-boxes-cleared", page)
            wizard.drive("key", page, "escape")
            close_box(wizard, page)
            time.sleep(1.0)
            page = wizard.wait("summary")
            assert not checked(page, RUN) and not checked(page, OPEN), page
            wizard.press(page, NEXT)

            result = running.wait()
            assert not result.timed_out, result
            assert not os.path.exists(prefix.unix_path(RAN)), "the cleared run box still ran its command"
            print("test_keyboard_pages: screenshots:\n  " + "\n  ".join(wizard.shots))


if __name__ == "__main__":
    harness.main_guard(test)
