"""The player's languages: every catalogue translates every text of the
template, the template is made from the sources as they stand, and each
text the screen draws fits where it is drawn, in characters the screen's
font has a glyph for."""

import os
import pathlib
import re
import subprocess
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
PO = ROOT / "po"
# A language is there by its catalogue alone.
LANGUAGES = tuple(sorted(path.stem for path in PO.glob("*.po")))
# Names what the screen cannot draw (tools/screen_glyphs.cpp); ctest says
# where the build put it.
SCREEN_GLYPHS = pathlib.Path(os.environ.get("SALVO_SCREEN_GLYPHS",
                                            ROOT / "build" / "tools" / "salvo_screen_glyphs"))

# Where the screen draws: a status line from x (8-pixel characters on a
# 640-pixel line), a panel line after its six-byte prefix ("<CPU> ") in 63
# bytes, kept to 57 to leave a margin, a board title over a 31-character
# board.
SCREEN_COLUMNS = 640 // 8
PANEL_CHARS = 57
TITLE_CHARS = 31
# The widest value each conversion takes on screen: shot numbers, the
# placement count and stack coordinates for a status line (two digits), ship
# sizes and counts for a panel line (one), a cell label ("J9").
WIDEST = {"status": {"d": "25", "s": "J9", "c": "5"},
          "panel": {"d": "5", "s": "J9", "c": "5"},
          "record": {"d": "99", "s": "J9", "c": "5"}}
# Sources whose texts are panel lines handed back for the game to log: the
# record of games against an opponent (counts of two digits must fit) and
# the notices of a fault with its file.
RETURNED_PANEL_LINES = ("game/score_summary.cpp",)


def entries(path):
    """(msgid, msgstr, references, flags) of each message; the header left out."""
    found = []
    current = None
    field = None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("#~"):
            continue
        if line.startswith("#:"):
            if current is None or field == "msgstr":
                current = {"msgid": "", "msgstr": "", "references": [], "flags": ""}
                found.append(current)
                field = None
            current["references"] += line[2:].split()
        elif line.startswith("#,"):
            if current is None or field == "msgstr":
                current = {"msgid": "", "msgstr": "", "references": [], "flags": ""}
                found.append(current)
                field = None
            current["flags"] += line[2:]
        elif line.startswith("msgid "):
            if current is None or field == "msgstr":
                current = {"msgid": "", "msgstr": "", "references": [], "flags": ""}
                found.append(current)
            field = "msgid"
            current["msgid"] = unquoted(line[len("msgid "):])
        elif line.startswith("msgstr "):
            field = "msgstr"
            current["msgstr"] = unquoted(line[len("msgstr "):])
        elif line.startswith('"') and field:
            current[field] += unquoted(line)
    return [entry for entry in found if entry["msgid"]]


def unquoted(literal):
    body = literal.strip()[1:-1]
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(0)), body)


def header(path):
    text = path.read_text(encoding="utf-8")
    match = re.search(r'^msgid ""\nmsgstr ""\n((?:".*"\n)+)', text, re.M)
    return "".join(unquoted(line) for line in match.group(1).splitlines()) if match else ""


def filled(text, kind):
    return re.sub(r"%(z?)([dsc])", lambda m: WIDEST[kind][m.group(2)], text)


LOOK_AHEAD = 12


def placement(reference):
    """How and where the text at a template reference is drawn: ("status",
    x), ("panel", None), ("title", None), with the bytes of the buffer it is
    formatted into, or None where it is not one of the screen's texts."""
    path, line = reference.rsplit(":", 1)
    # The terminal's texts, and the desktop's (the menu entry, the AppStream
    # file), which the desktop draws in its own fonts.
    if path.startswith(("platform/", "docs/")):
        return None
    if path == "link/catalogue.h":
        return ("panel", None, None)  # the reports' shown formats, logged on arrival
    if path in RETURNED_PANEL_LINES:
        return ("record", None, None)
    lines = (ROOT / path).read_text(encoding="utf-8").splitlines()
    index = int(line) - 1
    buffer = re.search(r"char \w+\[(\d+)\];", lines[index - 1])
    size = int(buffer.group(1)) if buffer else None
    # The first drawing at or after the text (a call may take two lines).
    for at in range(index, min(index + LOOK_AHEAD, len(lines))):
        near = " ".join(lines[at:at + 2])
        if "drawTitle(" in lines[at]:
            return ("title", None, size)
        status = re.match(r"\s*.*?showStatus(?:Text)?\(.*?,\s*(\d+),\s*\d+\);", near)
        if status:
            return ("status", int(status.group(1)), size)
        if "endWithText(" in lines[at]:
            return ("status", 10, size)  # drawn where every ending's text is
        if "logMessage(" in lines[at] or re.search(r"\bsay\(", lines[at]):
            return ("panel", None, size)
    raise AssertionError("%s: a screen text drawn neither as a status, a panel line nor a title"
                         % reference)


def msgfmt_statistics(path):
    done = subprocess.run(["msgfmt", "--check", "--statistics", "-o", "/dev/null", str(path)],
                          capture_output=True, text=True, env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"})
    return done.returncode, done.stderr.strip()


class Catalogues(unittest.TestCase):
    def test_there_are_the_five_languages_at_least(self):
        self.assertLessEqual({"pt", "en", "es", "fr", "de"}, set(LANGUAGES))

    def test_the_template_is_made_from_the_sources_as_they_stand(self):
        done = subprocess.run([sys.executable, str(ROOT / "tools" / "update_pot.py"), "--check"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_each_catalogue_translates_every_text_and_nothing_is_fuzzy(self):
        template = {entry["msgid"] for entry in entries(PO / "salvo.pot")}
        for language in LANGUAGES:
            with self.subTest(language=language):
                path = PO / (language + ".po")
                status, statistics = msgfmt_statistics(path)
                self.assertEqual(status, 0, statistics)
                self.assertRegex(statistics, r"^\d+ translated messages?\.$")
                done = subprocess.run(["msgcmp", str(path), str(PO / "salvo.pot")],
                                      capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stderr)
                catalogue = entries(path)
                self.assertEqual({entry["msgid"] for entry in catalogue}, template)
                for entry in catalogue:
                    self.assertTrue(entry["msgstr"], entry["msgid"])
                    self.assertNotIn("fuzzy", entry["flags"], entry["msgid"])

    def test_each_header_names_its_language_and_utf8(self):
        for language in LANGUAGES:
            with self.subTest(language=language):
                fields = header(PO / (language + ".po"))
                self.assertIn("Language: %s\n" % language, fields)
                self.assertIn("Content-Type: text/plain; charset=UTF-8\n", fields)


class ScreenTexts(unittest.TestCase):
    """The template's own texts are checked as the game's, beside each
    catalogue's translations."""

    def screen_texts(self):
        for source in ["salvo.pot"] + [language + ".po" for language in LANGUAGES]:
            for entry in entries(PO / source):
                kinds = {placement(reference) for reference in entry["references"]} - {None}
                text = entry["msgstr"] if source != "salvo.pot" else entry["msgid"]
                for kind in kinds:
                    yield source, entry["msgid"], text, kind

    def test_every_screen_text_fits_where_it_is_drawn(self):
        for source, msgid, text, (kind, x, size) in self.screen_texts():
            with self.subTest(catalogue=source, msgid=msgid):
                if kind == "title":
                    self.assertLessEqual(len(text), TITLE_CHARS, text)
                    continue
                shown = filled(text, kind)
                if kind == "status":
                    self.assertLessEqual(len(shown), SCREEN_COLUMNS - (x + 7) // 8, shown)
                else:
                    self.assertLessEqual(len(shown), PANEL_CHARS, shown)
                if size is not None:
                    # One screen byte per character, whether code page 860
                    # has it or the screen's extra letters do.
                    self.assertLess(len(shown), size, shown)

    def test_every_character_of_every_screen_text_has_a_glyph(self):
        self.assertTrue(SCREEN_GLYPHS.is_file(),
                        "%s is not built (set SALVO_SCREEN_GLYPHS to it)" % SCREEN_GLYPHS)
        texts = list(self.screen_texts())
        done = subprocess.run([str(SCREEN_GLYPHS)], capture_output=True, check=True,
                              input=b"".join(text.encode("utf-8") + b"\0"
                                             for _, _, text, _ in texts))
        answers = done.stdout.decode("ascii").split("\n")[:-1]
        self.assertEqual(len(answers), len(texts))
        for (source, msgid, text, _), lacking in zip(texts, answers):
            with self.subTest(catalogue=source, msgid=msgid):
                self.assertEqual(lacking, "", "no glyph for %s in %r" % (
                    ", ".join("%s %s" % (code, chr(int(code[2:], 16))) for code in lacking.split()),
                    text))


if __name__ == "__main__":
    unittest.main()
