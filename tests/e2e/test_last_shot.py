"""The game ends with the last segment. Between two salvo stations the shot
that sinks the last segment of a fleet ends the game at once: the loser
sends END without waiting for the half-turn's other shots, and the winner
fires none of them. Against a station of the plain protocol
(SALVO_PROTOCOL=design) the half-turn still takes all three shots first."""

import concurrent.futures
import unittest

from faulty_player import DESIGN_STATION_ENV, SALVO_STATION_ENV
from station import ENTER, FLEET, Cable, Station, ship_cells, workdir

DEFENDER_FLEET = list(reversed(FLEET))
# Open water on each side: where the defender's shots fall, and where the
# attacker's two shots after the sinking fall when the half-turn goes on.
ATTACKER_WATER = [(x, y) for y in (7, 8, 9) for x in range(10)]
DEFENDER_WATER = [(0, 8), (1, 8)]

HIT_OR_SUNK = r"^log (4|12) <CPU> "
WON = r"^status 10 300 O outro jogador já era\.\.\.você ganhou\.\.\.Prima ENTER$"
LOST = "status 10 300 you loose...finidi"
GAME_OVER = r"^status 10 350 JOGO TERMINADO\.\.\.prima ENTER$"


def play(attacker_env, defender_env, shots_after_the_sinking):
    """A game in which the attacker hits with every shot, so that its 25th,
    the first of its ninth half-turn, sinks the last segment. Returns both
    transcripts once both stations have ended on Enter."""
    folder = workdir()
    cable = Cable("tcp", folder)
    attacker = Station("attacker", cable.ends[0], folder, extra_env=attacker_env)
    defender = Station("defender", cable.ends[1], folder, extra_env=defender_env)
    try:
        for station in (attacker, defender):
            station.expect(r"^log 3 <CPU> LET THE GAME BEGIN$")
        attacker.place_fleet(FLEET)
        attacker.expect(r"^status 10 300 Aguardar pelo adversario concluir a colocação$")
        defender.place_fleet(DEFENDER_FLEET)
        defender.expect(r"^status 10 300 A RECEBER o TIRO 0$")

        targets = ship_cells(DEFENDER_FLEET)
        water = list(ATTACKER_WATER)
        while len(targets) > 1:
            for shot in range(3):
                attacker.shoot(targets.pop(0), shot, report=HIT_OR_SUNK)
            for shot in range(3):
                defender.shoot(water.pop(0), shot)
        attacker.shoot(targets.pop(0), 0, report=HIT_OR_SUNK if shots_after_the_sinking else None)
        for shot, cell in enumerate(DEFENDER_WATER[:shots_after_the_sinking], start=1):
            attacker.shoot(cell, shot)

        defender.eventually_has("^" + LOST.replace(".", r"\.") + "$")
        defender.expect(GAME_OVER)
        attacker.expect(WON)
        for station in (defender, attacker):
            station.type(ENTER)
            if station.finish() != 0:
                raise AssertionError("%s did not leave with status 0" % station.name)
        return attacker.lines(), defender.lines()
    finally:
        for station in (attacker, defender):
            station.kill()
        cable.close()


def receiving_statuses_before_the_defeat(lines):
    """The last half-turn's "A RECEBER" statuses the loser showed."""
    end = lines.index(LOST)
    receiving = [line for line in lines[:end] if line.startswith("status 10 300 A RECEBER")]
    first = len(receiving) - receiving[::-1].index("status 10 300 A RECEBER o TIRO 0") - 1
    return receiving[first:]


class LastShot(unittest.TestCase):
    def test_between_salvo_stations_and_against_a_design_station(self):
        games = {
            "salvo": (SALVO_STATION_ENV, SALVO_STATION_ENV, 0),
            # The design station also draws the design's screen, which spends
            # the shots after the sinking on the water known beside it.
            "design": (dict(DESIGN_STATION_ENV, SALVO_LOOK="design"), SALVO_STATION_ENV, 2),
        }
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(games)) as pool:
            futures = {name: pool.submit(play, *game) for name, game in games.items()}
            results = {name: future.result(timeout=180) for name, future in futures.items()}

        attacker, defender = results["salvo"]
        # The loser answered the winning shot and nothing more.
        self.assertEqual(receiving_statuses_before_the_defeat(defender),
                         ["status 10 300 A RECEBER o TIRO 0"])
        self.assertIn("event asked enter lost", defender)
        self.assertIn("event asked enter won", attacker)
        last_turn = len(attacker) - attacker[::-1].index("status 10 300 ENVIAR TIRO 0")
        self.assertNotIn("status 10 300 ENVIAR TIRO 2", attacker[last_turn:])

        attacker, defender = results["design"]
        # Against the plain protocol the half-turn went on to its third shot.
        self.assertEqual(receiving_statuses_before_the_defeat(defender),
                         ["status 10 300 A RECEBER o TIRO %d" % n for n in range(3)])
        self.assertIn("event asked enter lost", defender)
        self.assertIn("event asked enter won", attacker)


if __name__ == "__main__":
    unittest.main()
