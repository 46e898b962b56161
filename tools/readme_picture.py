#!/usr/bin/env python3
"""Makes the README's pictures: two headless stations play a few shots and
chat, and one of them is photographed. docs/game-in-progress.png shows the
game's own texts; docs/english-screen.png the same moment with both
stations in English, as on an English desktop.

    tools/readme_picture.py [pt] [en]     (both when none is named)"""

import gettext
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
os.environ.setdefault("SALVO_BINARY", os.path.join(HERE, "..", "build", "salvo"))

from station import ENTER, ESCAPE, FLEET, SALVO, Cable, Station, ship_cells, workdir  # noqa: E402

# Each picture: the stations' locale (None: the game's own texts), its
# chat lines and where it goes.
PICTURES = {
    "pt": (None, (b"boa jogada!", b"ainda tenho muitos barcos"), "game-in-progress.png"),
    "en": ("en_US.UTF-8", (b"good shot!", b"I still have plenty of ships"), "english-screen.png"),
}


def texts_of(locale):
    """The screen's texts in the language of `locale`, from the catalogues
    the program beside it reads."""
    if locale is None:
        return lambda text: text
    language = locale.split("_")[0]
    path = os.path.join(os.path.dirname(os.path.abspath(SALVO)), "locale", language,
                        "LC_MESSAGES", "salvo.mo")
    with open(path, "rb") as f:
        return gettext.GNUTranslations(f).gettext


def photograph(locale, chats, name):
    shown = texts_of(locale)
    env = {"LANG": locale} if locale else {}
    folder = workdir()
    cable = Cable("tcp", folder)
    one, two = (Station(n, e, folder, extra_env=env) for n, e in zip(("one", "two"), cable.ends))

    def status(text, *fields):
        return r"^status 10 300 %s$" % re.escape(shown(text) % fields)

    def report(colour, text):
        return r"^log %d <CPU> %s" % (colour, re.escape(shown(text).split("%c")[0]))

    def place(station, rows):
        for number, cell in enumerate(ship_cells(rows), start=1):
            station.expect(r"^event asked place %d$" % number)
            station.type(station.move("own", cell) + ENTER)

    def shoot(station, cell, number, after=None):
        """After a hit, the next prompt shows before the report, which must
        come before the cursor moves: a sinking marks the water around it."""
        if station.prompt_shown != number:
            station.expect(status("ENVIAR TIRO %d", number))
        station.prompt_shown = None
        station.type(station.move("target", cell) + ENTER, pause=0.25)
        if after:
            if number < 2:
                station.expect(status("ENVIAR TIRO %d", number + 1))
                station.prompt_shown = number + 1
            station.expect(after)

    def chat(station, number, text):
        station.expect(status("A RECEBER o TIRO %d", number))
        station.type(b"d" + text + ENTER, pause=0.25)
        station.expect(r"^log 14 <ME> " + re.escape(text.decode()))

    sunk = report(12, "Afundou um barco de %c canos.")
    hit = report(4, "Acertou num barco de %c canos.")
    try:
        for station in (one, two):
            station.expect(r"^log 3 <CPU> %s$" % re.escape(shown("LET THE GAME BEGIN")))
        place(one, FLEET)
        place(two, list(reversed(FLEET)))
        shoot(one, (0, 3), 0, after=sunk)
        shoot(one, (0, 5), 1, after=hit)
        shoot(one, (4, 4), 2)
        chat(two, 2, chats[0])
        one.expect(r"^log 10 <other> " + re.escape(chats[0].decode()) + "$")
        shoot(two, (3, 8), 0)
        shoot(two, (4, 0), 1, after=hit)
        chat(one, 2, chats[1])
        picture = one.take_screenshot()
        target = os.path.join(HERE, "..", "docs", name)
        shutil.copyfile(picture, target)
        print("wrote", os.path.normpath(target))
    finally:
        for station in (one, two):
            station.type(ESCAPE + ENTER) if station.process.poll() is None else None
            station.kill()
        cable.close()


def main():
    for language in sys.argv[1:] or list(PICTURES):
        if language not in PICTURES:
            print("readme_picture: no picture in %r; there are %s" % (language, ", ".join(PICTURES)),
                  file=sys.stderr)
            return 2
        photograph(*PICTURES[language])
    return 0


if __name__ == "__main__":
    sys.exit(main())
