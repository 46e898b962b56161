#!/usr/bin/env python3
"""Makes docs/game-in-progress.png, the README's picture: two headless
stations play a few shots and chat, and one of them is photographed."""

import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
os.environ.setdefault("SALVO_BINARY", os.path.join(HERE, "..", "build", "salvo"))

from station import ENTER, ESCAPE, FLEET, Cable, Station, workdir  # noqa: E402


def main():
    folder = workdir()
    cable = Cable("tcp", folder)
    one, two = (Station(n, e, folder) for n, e in zip(("one", "two"), cable.ends))
    try:
        for station in (one, two):
            station.expect(r"^log 3 <CPU> LET THE GAME BEGIN$")
        one.place_fleet(FLEET)
        two.place_fleet(list(reversed(FLEET)))
        one.expect(r"^status 10 300 ENVIAR TIRO 0$")
        one.prompt_shown = 0
        one.shoot((0, 3), 0, report=r"^log 12 <CPU> Afundou")
        one.shoot((0, 5), 1, report=r"^log 4 <CPU> Acertou")
        one.shoot((4, 4), 2)
        two.chat(r"^status 10 300 A RECEBER o TIRO 2$", b"boa jogada!")
        one.expect(r"^log 10 <other> boa jogada!$")
        two.shoot((3, 8), 0)
        two.shoot((4, 0), 1, report=r"^log 4 <CPU> Acertou")
        one.chat(r"^status 10 300 A RECEBER o TIRO 2$", b"ainda tenho muitos barcos")
        picture = one.take_screenshot()
        target = os.path.join(HERE, "..", "docs", "game-in-progress.png")
        shutil.copyfile(picture, target)
        print("wrote", os.path.normpath(target))
    finally:
        for station in (one, two):
            station.type(ESCAPE + ENTER) if station.process.poll() is None else None
            station.kill()
        cable.close()


if __name__ == "__main__":
    main()
