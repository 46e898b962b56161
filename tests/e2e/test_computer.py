"""The computer at a station's keyboard: two computer stations play whole
games against each other over every kind of line, and a person plays
against a computer station of his own."""

import os
import subprocess
import unittest

from station import ENTER, ESCAPE, FLEET, Cable, Station, workdir

BEGIN = r"^log 3 <CPU> LET THE GAME BEGIN$"
LOST_GAME = r"^status 10 350 JOGO TERMINADO\.\.\.prima ENTER$"
WON_GAME = r"^status 10 300 O outro jogador já era\.\.\.você ganhou\.\.\.Prima ENTER$"
GAVE_UP = r"^status 10 300 Desistiu de jogar\.\.\.Prima tecla ENTER\.$"
FIRST_TURN = r"^status 10 300 (ENVIAR TIRO 0|A RECEBER o TIRO 0)$"


def computer(level, seed):
    return {"SALVO_PLAYER": "computer:%d" % level, "SALVO_PACE": "0", "SALVO_SEED": str(seed)}


class ComputersPlayEachOther(unittest.TestCase):
    def play(self, kind, levels, seeds):
        folder = workdir()
        cable = Cable(kind, folder)
        self.addCleanup(cable.close)
        stations = [Station(name, end, folder, extra_env=computer(level, seed),
                            stdin=subprocess.DEVNULL)
                    for name, end, level, seed in zip(("one", "two"), cable.ends, levels, seeds)]
        for station in stations:
            self.addCleanup(station.kill)
        for station in stations:
            self.assertEqual(station.finish(timeout=120), 0, station.name)
        endings = sorted("won" if station.has(WON_GAME) else
                         "lost" if station.has(LOST_GAME) else "neither"
                         for station in stations)
        self.assertEqual(endings, ["lost", "won"])
        for station in stations:
            self.assertEqual(station.lines()[-1], "exit 0")
            shots = [line for line in station.lines() if line.startswith("status 10 300 ENVIAR")]
            self.assertLessEqual(len(shots), 100, station.name)
            self.assertFalse(station.has(r"BATOTA"), "a computer fleet was refused")

    def test_over_loopback_tcp(self):
        self.play("tcp", (3, 2), (101, 102))

    def test_over_a_pty_pair(self):
        self.play("pty", (1, 3), (201, 202))

    def test_over_the_socket_pair_to_its_own_computer_station(self):
        folder = workdir()
        env = dict(computer(2, 301))
        station = Station("one", "computer:3", folder, extra_env=env, stdin=subprocess.DEVNULL)
        self.addCleanup(station.kill)
        self.assertEqual(station.finish(timeout=120), 0)
        self.assertTrue(station.has(WON_GAME) or station.has(LOST_GAME))
        self.assertEqual(station.lines()[-1], "exit 0")


class PersonAgainstTheComputer(unittest.TestCase):
    def test_plays_places_and_gives_up(self):
        folder = workdir()
        person = Station("person", "computer:3", folder,
                         extra_env={"SALVO_PACE": "0", "SALVO_SEED": "7"})
        self.addCleanup(person.kill)
        person.expect(BEGIN)
        person.place_fleet(FLEET)
        person.expect(FIRST_TURN)
        person.type(ESCAPE, pause=0.25)
        person.expect(GAVE_UP)
        person.type(ENTER)
        self.assertEqual(person.finish(), 0)
        with open(os.path.join(folder, "person.stderr"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "", "nothing on standard error from either station")


if __name__ == "__main__":
    unittest.main()
