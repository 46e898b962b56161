#!/usr/bin/env python3
"""Makes po/salvo.pot, the template of the player's languages, from the sources
and from the desktop's texts (the menu entry and the AppStream file).

The game's texts are code page 860 bytes, written in the sources as C
escapes ("est\\xA0"), which xgettext cannot read as letters. Each source is
copied into a scratch folder with its escapes above 0x7F turned into the
UTF-8 letters they stand for, and xgettext reads the copies, so that the
template names the real files and lines. The menu entry and the AppStream
file are read where they are, by xgettext's own rules for them.

    tools/update_pot.py [--check]     --check: fail if po/salvo.pot is stale
"""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ("screen", "board", "link", "game", "asking_again", "after_game", "platform")
KEYWORDS = ("tr", "trUtf8", "N_")
# Name, GenericName, Comment and Keywords of the entry and its actions; the
# summary and description of the AppStream file.
DESKTOP_TEXTS = ("docs/salvo.desktop.in", "docs/salvo.metainfo.xml")
ESCAPE = re.compile(r"\\x([0-9A-Fa-f]{2})")
XGETTEXT = ["xgettext", "--from-code=UTF-8", "--package-name=salvo",
            "--msgid-bugs-address=salvo@example.org", "--no-wrap", "--sort-by-file"]
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def letters_of(literal):
    """A C string literal with its code page 860 escapes as letters."""
    def letter(match):
        byte = int(match.group(1), 16)
        if byte < 0x80:
            return match.group(0)
        return bytes([byte]).decode("cp860")
    return ESCAPE.sub(letter, literal)


def copy_sources(scratch):
    names = []
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            relative = path.relative_to(ROOT)
            text = path.read_text(encoding="utf-8")
            target = scratch / relative
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(LITERAL.sub(lambda m: letters_of(m.group(0)), text),
                              encoding="utf-8")
            names.append(str(relative))
    return names


def make_pot(output):
    with tempfile.TemporaryDirectory() as folder:
        scratch = pathlib.Path(folder)
        names = copy_sources(scratch)
        command = XGETTEXT + ["--language=C++", "--add-comments=TRANSLATORS:", "-o", str(output)]
        command += ["--keyword=" + keyword for keyword in KEYWORDS]
        subprocess.run(command + names, cwd=scratch, check=True)
    subprocess.run(XGETTEXT + ["--join-existing", "-o", str(output), *DESKTOP_TEXTS], cwd=ROOT,
                   check=True)


def without_date(text):
    return "\n".join(line for line in text.splitlines() if not line.startswith('"POT-Creation-Date'))


def main():
    pot = ROOT / "po" / "salvo.pot"
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        with tempfile.TemporaryDirectory() as folder:
            fresh = pathlib.Path(folder) / "salvo.pot"
            make_pot(fresh)
            if without_date(fresh.read_text(encoding="utf-8")) != without_date(
                    pot.read_text(encoding="utf-8")):
                print("po/salvo.pot is not made from the sources as they stand: "
                      "run tools/update_pot.py", file=sys.stderr)
                return 1
        return 0
    make_pot(pot)
    return 0


if __name__ == "__main__":
    sys.exit(main())
