"""The background window on a real screen: a setup with a gradient, a
picture and a title is started, and a screenshot taken while its first page
waits shows the configured colours at the top and bottom edges, the picture
beside the page and the title in its corner. It runs twice: with the
system's GradientFill and with msimg32.dll switched off, so that the
gradient is painted in bands. A project that names no colour gets the
builder's default gradient, night blue darkening downwards, not a black
screen. The screenshots are kept under build/ (VORLUNE_ARTIFACTS, default
build/artifacts/background)."""
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

WIDTH, HEIGHT = 1024, 768
TOP = (0x20, 0x40, 0xC0)      # (r, g, b)
BOTTOM = (0xE0, 0x90, 0x10)
PICTURE = (0x10, 0xD0, 0x30)
TITLE = (0xFF, 0xF0, 0x00)
TASKBAR = "Vorlune Background Test"
DEFAULT_TOP = (0x24, 0x40, 0x78)     # the builder's default gradient
DEFAULT_BOTTOM = (0x0E, 0x16, 0x34)
ARTIFACTS = os.environ.get("VORLUNE_ARTIFACTS",
                           os.path.join(harness.SOURCE_DIR, "build", "artifacts", "background"))


def hex_colour(rgb):
    return "#%02X%02X%02X" % rgb


def solid_bmp(path, width, height, rgb):
    """A 24-bit BMP file of one colour."""
    stride = (width * 3 + 3) & ~3
    row = bytes((rgb[2], rgb[1], rgb[0])) * width + b"\0" * (stride - width * 3)
    pixels = row * height
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 54)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


PROJECT = """
[product]
name = "Background Test"

[window]
taskbar_text = "%(taskbar)s"
title = "Background Test"
title_size = 1.0
title_color = "%(title)s"
title_shadow = 2
title_position = 1
top_color = "%(top)s"
bottom_color = "%(bottom)s"
picture = "picture.bmp"
picture_size = 80
picture_placement = 0

[flags]
WholeScreen = true

[languages]
include = ["English"]

[[files]]
source = "payload.txt"
"""

# No colour, no picture, no title: what a new project gets.
PLAIN_PROJECT = """
[product]
name = "Background Test"

[window]
taskbar_text = "%(taskbar)s"

[languages]
include = ["English"]

[[files]]
source = "payload.txt"
"""


def build_setup(folder, project_text=PROJECT):
    os.makedirs(folder, exist_ok=True)
    solid_bmp(os.path.join(folder, "picture.bmp"), 40, 30, PICTURE)
    with open(os.path.join(folder, "payload.txt"), "w") as f:
        f.write("payload\n")
    project = os.path.join(folder, "project.toml")
    with open(project, "w") as f:
        f.write(project_text % {"taskbar": TASKBAR, "title": hex_colour(TITLE), "top": hex_colour(TOP),
                                "bottom": hex_colour(BOTTOM)})
    return projects.build_project(project, os.path.join(folder, "setup.exe"))


class Screen:
    """The pixels of a screenshot (read through ImageMagick as raw RGB)."""

    def __init__(self, png):
        raw = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True, capture_output=True,
                             timeout=60).stdout
        assert len(raw) == WIDTH * HEIGHT * 3, len(raw)
        self.raw = raw

    def at(self, x, y):
        i = (y * WIDTH + x) * 3
        return tuple(self.raw[i:i + 3])

    def count(self, rgb, x0, y0, x1, y1, tolerance=8):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if close(self.at(x, y), rgb, tolerance))


def close(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def screenshot(setup_folder, name, extra_env):
    """Starts the setup, photographs the screen while its first page waits,
    and ends it."""
    shot = os.path.join(ARTIFACTS, name + ".png")
    with harness.Prefix("background_" + name) as prefix:
        setup = prefix.put_file(os.path.join(setup_folder, "setup.exe"), r"C:\download\setup.exe")
        running = prefix.start(setup, timeout=120, extra_env=extra_env)
        try:
            assert prefix.wait_for_window(TASKBAR, timeout=90), "no background window"
            # The first page is modal: the background is painted while it waits.
            time.sleep(4)
            prefix.screenshot(shot)
        finally:
            prefix.kill_processes(running.popen)
            running.popen.communicate(timeout=60)
    return Screen(shot)


def check(screen, name):
    # The gradient: the configured colours at the top and bottom rows, away
    # from the title (top left), the picture (centre) and the page (centre).
    for x in (WIDTH - 3, WIDTH - 200):
        assert close(screen.at(x, 0), TOP, 3), (name, "top", x, screen.at(x, 0))
        assert close(screen.at(x, HEIGHT - 1), BOTTOM, 6), (name, "bottom", x, screen.at(x, HEIGHT - 1))
    # Half way down the colour is half way between.
    middle = tuple((t + b) // 2 for t, b in zip(TOP, BOTTOM))
    assert close(screen.at(WIDTH - 3, HEIGHT // 2), middle, 8), (name, screen.at(WIDTH - 3, HEIGHT // 2))

    # The picture fills 80% of the screen about its centre: 819 x 614 from
    # (102, 77); left of the page it shows its colour, outside it does not.
    assert close(screen.at(130, HEIGHT // 2), PICTURE, 2), (name, screen.at(130, HEIGHT // 2))
    assert close(screen.at(895, 100), PICTURE, 2), (name, screen.at(895, 100))
    assert not close(screen.at(80, HEIGHT // 2), PICTURE, 40), (name, screen.at(80, HEIGHT // 2))

    # The title at the top left, in its colour with a black shadow.
    assert screen.count(TITLE, 0, 0, 400, 60) > 50, (name, "no title pixels")
    assert screen.count((0, 0, 0), 0, 0, 400, 60, tolerance=20) > 20, (name, "no shadow pixels")


def check_bands(screen):
    """The fallback paints 3-row bands on a 768-row screen (768 / 224 is 3),
    the first in the top colour, the last in exactly the bottom colour."""
    column = [screen.at(WIDTH - 3, y) for y in range(HEIGHT)]
    assert column[0] == TOP and column[-1] == BOTTOM, (column[0], column[-1])
    for y in range(0, HEIGHT, 3):
        assert column[y] == column[y + 1] == column[y + 2], (y, column[y:y + 3])


def check_default(screen):
    """The default gradient from edge to edge, and no black anywhere on the
    background's right-hand strip, which no page covers."""
    for x in (WIDTH - 3, 3):
        assert close(screen.at(x, 0), DEFAULT_TOP, 3), ("top", x, screen.at(x, 0))
        assert close(screen.at(x, HEIGHT - 1), DEFAULT_BOTTOM, 6), ("bottom", x, screen.at(x, HEIGHT - 1))
    assert screen.count((0, 0, 0), WIDTH - 40, 0, WIDTH, HEIGHT, tolerance=8) == 0, "black background pixels"


def test():
    os.makedirs(ARTIFACTS, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        build_setup(folder)
        check(screenshot(folder, "gradient", None), "gradient")
        bands = screenshot(folder, "bands", {"WINEDLLOVERRIDES": "msimg32="})
        check(bands, "bands")
        check_bands(bands)
        plain = os.path.join(folder, "plain")
        build_setup(plain, PLAIN_PROJECT)
        check_default(screenshot(plain, "default", None))


if __name__ == "__main__":
    harness.main_guard(test)
