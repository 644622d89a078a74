"""The readme and license texts saved in the installation folder, and the
background picture in the data folder.

Shown as pages (an interactive run), the lists begin with language string
64 (readme) or 63 (license) when it is not empty, so readme texts A and B
give readme1.txt (string 64), readme2.txt (A) and readme3.txt (B). In
automatic mode no page is shown and nothing is inserted: A alone is saved
as readme.txt. An empty entry is skipped and not counted, so a lone text
after an empty string 63 is still eula.txt. Without the flags nothing is
saved. Exit code 1."""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import projects  # noqa: E402

INSTALL_DIR = projects.PROGRAM_FILES + r"\Saved Test"
NEXT = 1001
LICENSE_PAGE, README_PAGE = "License agreement", "Information"  # captions: language strings 44 and 50
README_A = "Readme A\nsecond line of A"
README_B = "Readme B"
LICENSE = "License L"
README_64 = "Please read this about <product>."
LICENSE_63 = "The terms of <product>."


def crlf(text):
    return text.replace("\n", "\r\n")


def toml_list(texts):
    return "[" + ", ".join('"%s"' % t.replace("\n", "\\n") for t in texts) + "]"


def project(readme=(), license=(), strings=None, save_readme=True, save_license=True, picture=False):
    lines = ['[product]', 'name = "Saved Test"', '', '[folders]', 'data_subfolder = "data"', '',
             '[flags]', 'NoGreetingPage = true', 'ShowFolderPage = false',
             'SaveReadmeFiles = %s' % str(save_readme).lower(), 'SaveLicenseFiles = %s' % str(save_license).lower(),
             'SaveBackgroundPicture = %s' % str(picture).lower(), '', '[pages]',
             'readme_texts = %s' % toml_list(readme), 'license_texts = %s' % toml_list(license), '']
    if picture:
        lines += ['[window]', 'picture = "picture.bmp"', 'picture_size = 50', '']
    if strings:
        lines += ['[languages.English]'] + ['%d = "%s"' % (n, t) for n, t in sorted(strings.items())] + ['']
    lines += ['[[files]]', 'source = "payload.txt"', '']
    return "\n".join(lines)


def small_bmp(width=4, height=2):
    stride = (width * 3 + 3) & ~3
    pixels = (b"\x10\x80\xF0" * width + b"\0" * (stride - width * 3)) * height
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels


CASES = [
    # (automatic, project, captions of the pages shown, saved files {name: text})
    (False, project(readme=[README_A, README_B], strings={64: README_64}), [README_PAGE] * 3,
     {"readme1.txt": "Please read this about Saved Test.", "readme2.txt": README_A, "readme3.txt": README_B}),
    (True, project(readme=[README_A], strings={64: README_64}), [], {"readme.txt": README_A}),
    (True, project(readme=[README_A, README_B], license=[LICENSE]), [],
     {"readme1.txt": README_A, "readme2.txt": README_B, "eula.txt": LICENSE}),
    # String 63 is empty: inserted, skipped, not counted.
    (False, project(license=[LICENSE]), [LICENSE_PAGE], {"eula.txt": LICENSE}),
    (False, project(license=[LICENSE], readme=[README_A], strings={63: LICENSE_63, 64: README_64}),
     [LICENSE_PAGE, LICENSE_PAGE, README_PAGE, README_PAGE],
     {"eula1.txt": "The terms of Saved Test.", "eula2.txt": LICENSE,
      "readme1.txt": "Please read this about Saved Test.", "readme2.txt": README_A}),
    # Pages shown, nothing saved without the flags.
    (False, project(readme=[README_A], license=[LICENSE], save_readme=False, save_license=False),
     [LICENSE_PAGE, README_PAGE], {}),
    # The background picture goes to the data folder.
    (True, project(readme=[README_A], picture=True), [], {"readme.txt": README_A, r"data\Installer Background.BMP": None}),
]


def test():
    with tempfile.TemporaryDirectory() as folder:
        for index, (automatic, project_text, pages, saved) in enumerate(CASES):
            case_folder = os.path.join(folder, "case%d" % index)
            os.makedirs(case_folder)
            setup_exe = projects.build(case_folder, project_text,
                                       {"payload.txt": "payload", "picture.bmp": small_bmp()})
            where = (index, automatic)
            with harness.Prefix("sequence_saved_files") as prefix:
                setup = projects.put_setup(prefix, setup_exe)
                command = '"%s"%s' % (setup, " /a" if automatic else "")
                result = prefix.launch(command, answers=[NEXT] * len(pages) + ["ok"], timeout=300)
                assert not result.timed_out, (where, result)
                assert result.exit_code == 1, (where, result)
                page_boxes = result.boxes[:len(pages)]
                assert len(result.boxes) == len(pages) + (0 if automatic else 1), (
                    where, projects.dialog_summary(result))
                assert [b["caption"] for b in page_boxes] == pages, (where, projects.dialog_summary(result))

                names = projects.listing(prefix, INSTALL_DIR)
                wanted = sorted(["payload.txt"] + list(saved), key=str.lower)
                assert [n for n in names if n.lower() != r"data\install.log"] == wanted, (where, names)
                for name, text in saved.items():
                    data = projects.read_bytes(prefix, INSTALL_DIR + "\\" + name)
                    if text is None:
                        assert data.startswith(b"BM"), (where, name, data[:16])
                    else:
                        assert data == crlf(text).encode("cp1252"), (where, name, data)


if __name__ == "__main__":
    harness.main_guard(test)
