"""The installer's own resources as the pages load them: the ten dialog
templates (names, styles, font, caption, every control's id, class, style
and dialog-unit rectangle, and the Tab order of the controls the user works
with) and bitmap resource 2, read from the cross-built stub's resource
section. Needs no Wine, only the cross build."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

RT_BITMAP, RT_DIALOG = 2, 5
DIALOG_STYLE = 0x90C800C0
CHILD = 0x50000000
ATOMS = {0x80: "Button", 0x81: "Edit", 0x82: "Static", 0x83: "ListBox"}

# Control styles beyond WS_CHILD | WS_VISIBLE. Every control the user
# works with is a Tab stop; pictures, texts and lines are not.
TAB = 0x00010000                  # WS_TABSTOP
STATIC, CENTRED, LINE = 0, 0x1, 0x1000
PUSH, DEFAULT, CHECK = TAB, TAB | 0x1, TAB | 0x3
LIST = TAB | 0x00A00001           # WS_VSCROLL | WS_BORDER | LBS_NOTIFY
TEXT = TAB | 0x00A00804           # WS_VSCROLL | WS_BORDER | ES_READONLY | ES_MULTILINE
FOLDER = TAB | 0x00800080         # WS_BORDER | ES_AUTOHSCROLL
PASSWORD = TAB | 0x008000A0       # WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD
SMOOTH = 0x1

PICTURE = (1021, "Static", STATIC, (4, 4, 94, 188))
LINE_66 = (66, "Static", LINE, (4, 196, 272, 1))
NEXT = (1001, "Button", PUSH, (4, 201, 134, 12))
NEXT_DEFAULT = (1001, "Button", DEFAULT, (4, 201, 134, 12))
CANCEL = (1003, "Button", PUSH, (142, 201, 134, 12))


def text_page(picture, default):
    next_button = NEXT_DEFAULT if default else NEXT
    if picture:
        return [PICTURE, next_button, CANCEL, (1009, "Static", STATIC, (102, 4, 174, 24)),
                (1005, "Edit", TEXT, (102, 32, 174, 160)), LINE_66]
    return [next_button, CANCEL, (1009, "Static", STATIC, (4, 4, 272, 16)),
            (1005, "Edit", TEXT, (4, 24, 272, 168)), LINE_66]


PAGE = (280, 217)
TEMPLATES = {
    "LANGUAGEDLG": (PAGE, "Choose Your Language", [
        PICTURE, (1009, "Static", STATIC, (102, 4, 174, 16)), (1017, "ListBox", LIST, (102, 24, 174, 168)),
        LINE_66, NEXT_DEFAULT, CANCEL]),
    "GREETINGDLG": (PAGE, "", [PICTURE, (1009, "Static", CENTRED, (102, 24, 174, 168)), NEXT_DEFAULT, CANCEL,
                               LINE_66]),
    "LICENSEDLG": (PAGE, "", text_page(True, False)),
    "LICENSEDLG2": (PAGE, "", text_page(False, False)),
    "READMEDLG": (PAGE, "", text_page(True, True)),
    "READMEDLG2": (PAGE, "", text_page(False, True)),
    "CHOOSEDIRDLG": (PAGE, "", [
        PICTURE, (1009, "Static", STATIC, (102, 4, 174, 24)), (1015, "Edit", FOLDER, (102, 32, 174, 12)),
        (1013, "Button", PUSH, (102, 48, 70, 12)), NEXT_DEFAULT, CANCEL, LINE_66]),
    "ENTERPASSWORD": ((269, 47), "", [
        (1009, "Static", STATIC, (3, 2, 263, 10)), (1019, "Edit", PASSWORD, (3, 15, 263, 12)),
        (1001, "Button", DEFAULT, (3, 32, 130, 12), "&OK"), (1003, "Button", PUSH, (136, 32, 130, 12))]),
    "PROGRESSDLG": ((195, 60), "", [
        (1009, "Static", STATIC, (5, 2, 185, 8)), (1007, "msctls_progress32", SMOOTH, (5, 12, 185, 9)),
        (1011, "Static", STATIC, (5, 24, 185, 16)), (1003, "Button", PUSH, (60, 43, 75, 12))]),
    "SUMMARYDLG": (PAGE, "", [
        PICTURE, (1009, "Static", CENTRED, (102, 12, 174, 16)), (1025, "Button", CHECK, (102, 42, 174, 10)),
        (1023, "Button", CHECK, (102, 56, 174, 10)), (1027, "Button", CHECK, (102, 70, 174, 10)),
        (1001, "Button", DEFAULT, (4, 201, 272, 12), "&OK"), LINE_66]),
}

# The Tab stops in template order: the order Tab walks, and the first one
# takes the focus when the page opens (where the user types or chooses; on
# a license page its text, so that no key accepts it unread).
LICENSE_TABS = [1005, 1001, 1003]
README_TABS = [1001, 1003, 1005]
TAB_ORDER = {
    "LANGUAGEDLG": [1017, 1001, 1003],
    "GREETINGDLG": [1001, 1003],
    "LICENSEDLG": LICENSE_TABS,
    "LICENSEDLG2": LICENSE_TABS,
    "READMEDLG": README_TABS,
    "READMEDLG2": README_TABS,
    "CHOOSEDIRDLG": [1015, 1013, 1001, 1003],
    "ENTERPASSWORD": [1019, 1001, 1003],
    "PROGRESSDLG": [1003],
    "SUMMARYDLG": [1025, 1023, 1027, 1001],
}


class Resources:
    """The resource tree of a PE file: {(type, name): bytes}."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.image = f.read()
        pe = struct.unpack_from("<I", self.image, 0x3C)[0]
        count, = struct.unpack_from("<H", self.image, pe + 6)
        optional_size, = struct.unpack_from("<H", self.image, pe + 20)
        optional = pe + 24
        rsrc_rva, _ = struct.unpack_from("<II", self.image, optional + 96 + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(count):
            _, vsize, rva, rawsize, rawptr = struct.unpack_from("<8sIIII", self.image, table + 40 * i)
            self.sections.append((rva, max(vsize, rawsize), rawptr))
        self.base = self.offset(rsrc_rva)
        self.entries = {}
        for type_id, type_dir in self.directory(0):
            for name, name_dir in self.directory(type_dir & 0x7FFFFFFF):
                for _, leaf in self.directory(name_dir & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.image, self.base + leaf)
                    at = self.offset(rva)
                    self.entries[(type_id, name)] = self.image[at:at + size]

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise AssertionError("rva %#x outside the sections" % rva)

    def directory(self, at):
        named, numbered = struct.unpack_from("<HH", self.image, self.base + at + 12)
        for i in range(named + numbered):
            key, value = struct.unpack_from("<II", self.image, self.base + at + 16 + 8 * i)
            if key & 0x80000000:
                s = self.base + (key & 0x7FFFFFFF)
                length, = struct.unpack_from("<H", self.image, s)
                key = self.image[s + 2:s + 2 + 2 * length].decode("utf-16-le").upper()
            yield key, value


def read_sz_or_ord(data, at):
    """A template field: 0xFFFF + ordinal, or a zero-terminated UTF-16 text."""
    first, = struct.unpack_from("<H", data, at)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0]:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def parse_dialog(data):
    style, _ex, count, x, y, cx, cy = struct.unpack_from("<IIHhhhh", data, 0)
    at = 18
    menu, at = read_sz_or_ord(data, at)
    window_class, at = read_sz_or_ord(data, at)
    caption, at = read_sz_or_ord(data, at)
    points, = struct.unpack_from("<H", data, at)
    font, at = read_sz_or_ord(data, at + 2)
    items = []
    for _ in range(count):
        at = (at + 3) & ~3
        istyle, _iex, ix, iy, icx, icy, cid = struct.unpack_from("<IIhhhhH", data, at)
        at += 18
        cls, at = read_sz_or_ord(data, at)
        title, at = read_sz_or_ord(data, at)
        extra, = struct.unpack_from("<H", data, at)
        at += 2 + extra
        # Window class names are case-insensitive; atoms stand for the system's.
        items.append((cid, str(ATOMS.get(cls, cls)).lower(), istyle, (ix, iy, icx, icy), title))
    return {"style": style, "size": (cx, cy), "menu": menu, "class": window_class, "caption": caption,
            "font": (points, font), "items": items}


def test():
    resources = Resources(harness.win_build_file("vorlune-stub.exe"))
    for name, (size, caption, controls) in TEMPLATES.items():
        data = resources.entries.get((RT_DIALOG, name))
        assert data is not None, "no dialog template " + name
        dialog = parse_dialog(data)
        assert dialog["style"] == DIALOG_STYLE, (name, hex(dialog["style"]))
        assert dialog["size"] == size, (name, dialog["size"])
        assert dialog["font"] == (10, "Arial"), (name, dialog["font"])
        assert dialog["caption"] == caption, (name, dialog["caption"])
        assert dialog["menu"] == "" and dialog["class"] == "", name
        got = [(cid, cls, style, rect) for cid, cls, style, rect, _ in dialog["items"]]
        wanted = [(c[0], c[1].lower(), CHILD | c[2], c[3]) for c in controls]
        assert sorted(got) == sorted(wanted), (name, sorted(set(got) ^ set(wanted)))
        tabs = [cid for cid, _, style, _, _ in dialog["items"] if style & TAB]
        assert tabs == TAB_ORDER[name], (name, tabs)
        for control in controls:
            if len(control) > 4:
                title = [t for cid, _, _, _, t in dialog["items"] if cid == control[0]][0]
                assert title == control[4], (name, control[0], title)

    bitmap = resources.entries.get((RT_BITMAP, 2))
    assert bitmap is not None, "no bitmap resource 2"
    size, width, height = struct.unpack_from("<Iii", bitmap, 0)
    assert (size, width, height) == (40, 212, 424), (size, width, height)


if __name__ == "__main__":
    harness.main_guard(test)
