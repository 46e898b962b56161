"""After the game between two salvo stations: a person plays a whole game
against a station played by the computer over loopback TCP, each sees the
ships of the other that it never found, both play a second game and the
person leaves; over the misbehaving cable the reveal and the new game
still arrive."""

import os
import re
import subprocess
import unittest

from faulty_player import FaultyCable
from station import ENTER, ESCAPE, FLEET, Cable, Station, workdir

BEGIN = r"^log 3 <CPU> LET THE GAME BEGIN$"
FIRST_TURN = r"^status 10 300 (ENVIAR TIRO 0|A RECEBER o TIRO 0)$"
GAVE_UP = r"^status 10 300 Desistiu de jogar\.\.\.Prima tecla ENTER\.$"
OFFER = r"^status 10 278 Prima N para um novo jogo\.$"
SECOND_GAME = r"^event new-game begins 2$"


def quiet_home(folder):
    """The user's own folders stay untouched, and no record is kept."""
    return {"HOME": folder, "XDG_STATE_HOME": os.path.join(folder, "state"),
            "XDG_CONFIG_HOME": os.path.join(folder, "config"), "SALVO_SCORES": "off"}


def stations(test, ends, folder):
    person = Station("person", ends[0], folder, extra_env=quiet_home(folder))
    computer = Station("computer", ends[1], folder, stdin=subprocess.DEVNULL,
                       extra_env=dict(quiet_home(folder), SALVO_PLAYER="computer:1",
                                      SALVO_PACE="0", SALVO_SEED="5"))
    for station in (person, computer):
        test.addCleanup(station.kill)
    return person, computer


def play_to_the_end(person):
    """Fires at every cell in turn at each aiming prompt until an end."""
    cells = [(x, y) for y in range(10) for x in range(10)]
    while True:
        line = person.expect(r"^event asked (aim \d|enter .*)$", timeout=60)
        if line.startswith("event asked enter"):
            return line
        line = person.expect(r"^event cursor target (\d) (\d)$")
        x, y = (int(n) for n in re.findall(r"\d", line))
        person.cursors["target"] = (x, y)
        person.type(person.move("target", cells.pop(0)) + ENTER)


def give_up_second_game(test, person, computer):
    person.expect(SECOND_GAME, timeout=30)
    computer.eventually_has(SECOND_GAME, timeout=30)
    person.cursors = {"own": (0, 0), "target": (0, 0)}
    person.place_fleet(FLEET)
    person.expect(FIRST_TURN, timeout=60)
    person.type(ESCAPE, pause=0.25)
    person.expect(GAVE_UP)
    # The computer's fleet, untouched, shows whole.
    person.expect(r"^event revealed ", timeout=30)
    person.type(ENTER, pause=0.25)
    test.assertEqual(person.finish(timeout=30), 0)
    computer.eventually_has(r"^event peer left$", timeout=30)
    test.assertEqual(computer.finish(timeout=30), 0)
    test.assertEqual(computer.lines()[-1], "exit 0")
    for station in (person, computer):
        with open(station.stderr.name, encoding="utf-8") as f:
            test.assertEqual(f.read(), "", "nothing on standard error from " + station.name)


class BetweenTwoSalvoStations(unittest.TestCase):
    def test_a_game_the_reveal_a_second_game_and_leaving(self):
        folder = workdir()
        cable = Cable("tcp", folder)
        self.addCleanup(cable.close)
        person, computer = stations(self, cable.ends, folder)
        person.expect(BEGIN)
        person.place_fleet(FLEET)
        ending = play_to_the_end(person)
        self.assertIn(ending, ("event asked enter won", "event asked enter lost"))
        self.assertTrue(person.has(OFFER))
        loser = person if ending.endswith("lost") else computer
        loser.eventually_has(r"^event revealed ", timeout=30)
        # The other player's choice comes first: the computer waits for it.
        computer.eventually_has(r"^event new-game offered$", timeout=30)
        self.assertFalse(computer.has(SECOND_GAME))
        person.type(b"n", pause=0.25)
        give_up_second_game(self, person, computer)


class OverAMisbehavingCable(unittest.TestCase):
    def test_the_reveal_and_the_new_game_still_arrive(self):
        folder = workdir()
        cable = FaultyCable(folder, rate=0.01, seed=2601)
        self.addCleanup(cable.close)
        person, computer = stations(self, cable.ends, folder)
        person.expect(BEGIN, timeout=60)
        person.place_fleet(FLEET)
        person.expect(FIRST_TURN, timeout=60)
        person.type(ESCAPE, pause=0.25)
        person.expect(GAVE_UP)
        person.expect(r"^event revealed ", timeout=30)
        computer.eventually_has(r"^event revealed ", timeout=30)
        person.type(b"n", pause=0.25)
        give_up_second_game(self, person, computer)


if __name__ == "__main__":
    unittest.main()
