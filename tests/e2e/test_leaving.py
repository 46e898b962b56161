"""Every way out of a game: giving up in each phase, on either side, and a
partner that vanishes."""

import time
import unittest

from station import ENTER, ESCAPE, FLEET, Game, Station, free_port, workdir

GAVE_UP = r"^status 10 300 Desistiu de jogar\.\.\.Prima tecla ENTER\.$"
OTHER_GAVE_UP = r"^status 10 300 O outro jogador desistiu\.\.\.prima ENTER$"
LOST = r"^status 10 300 Ligação perdida com o outro computador\.\.\.prima ENTER$"


def at_placement(game):
    one, two = game.stations
    one.expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
    two.expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
    return one, two  # attacker, defender: both are still placing


def at_ready_wait(game):
    one, two = game.stations
    one.place_fleet(FLEET)
    one.expect(r"^status 10 300 Aguardar pelo adversario concluir a colocação$")
    two.expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
    return one, two


def at_first_shot(game):
    one, two = game.stations
    game.place_in_turn(one, two)
    return one, two


def mid_turn(game):
    one, two = game.stations
    game.place_in_turn(one, two)
    one.shoot((5, 5), 0)
    one.shoot((6, 5), 1)
    one.expect(r"^status 10 300 ENVIAR TIRO 2$")
    two.expect(r"^status 10 300 A RECEBER o TIRO 2$")
    one.prompt_shown = 2
    return one, two


PHASES = [
    ("placement", at_placement),
    ("ready_wait", at_ready_wait),
    ("first_shot", at_first_shot),
    ("mid_turn", mid_turn),
]


class GivingUp(unittest.TestCase):
    def test_each_phase_either_side(self):
        for phase, reach in PHASES:
            for leaver_is_attacker in (True, False):
                with self.subTest(phase=phase, attacker_leaves=leaver_is_attacker):
                    game = Game(self)
                    attacker, defender = reach(game)
                    leaver, other = (attacker, defender) if leaver_is_attacker else (defender, attacker)
                    leaver.type(ESCAPE, pause=0.15)
                    leaver.expect(GAVE_UP)
                    other.expect(OTHER_GAVE_UP)
                    other.type(b"dx")  # dropped: only Enter ends the final wait
                    for station in (leaver, other):
                        station.type(ENTER)
                        self.assertEqual(station.finish(), 0)
                        self.assertEqual(station.lines()[-1], "exit 0")


def end_input(station):
    station.process.stdin.close()


class InputEnds(unittest.TestCase):
    """The end of standard input is the player leaving, in every phase,
    also in those that only ask whether a key is waiting."""

    def test_alone_while_synchronising(self):
        folder = workdir()
        station = Station("alone", "tcp-listen:127.0.0.1:%d" % free_port(), folder)
        self.addCleanup(station.kill)
        station.expect(r"^status 10 200 A SINCRONIZAR")
        end_input(station)
        self.assertEqual(station.finish(timeout=10), 0)
        self.assertEqual(station.lines()[-1], "exit 0")

    def test_each_phase_either_side(self):
        for phase, reach in PHASES:
            for leaver_is_attacker in (True, False):
                with self.subTest(phase=phase, attacker_leaves=leaver_is_attacker):
                    game = Game(self)
                    attacker, defender = reach(game)
                    leaver, other = (attacker, defender) if leaver_is_attacker else (defender, attacker)
                    time.sleep(0.15)
                    end_input(leaver)
                    self.assertEqual(leaver.finish(timeout=10), 0)
                    self.assertEqual(leaver.lines()[-1], "exit 0")
                    other.expect(OTHER_GAVE_UP)
                    other.type(ENTER)
                    self.assertEqual(other.finish(), 0)


class PartnerVanishes(unittest.TestCase):
    def test_killed_partner_ends_the_game_with_the_lost_link_text(self):
        for phase, reach in PHASES:
            with self.subTest(phase=phase):
                game = Game(self)
                attacker, defender = reach(game)
                defender.process.kill()
                attacker.expect(LOST)
                attacker.type(ENTER)
                self.assertEqual(attacker.finish(), 0)
                self.assertEqual(attacker.lines()[-1], "exit 0")

    def test_pty_pair_that_goes_away(self):
        # A partner that dies behind a serial cable cannot be told from a
        # silent line; the device itself going away can.
        game = Game(self, kind="pty")
        attacker, defender = at_first_shot(game)
        game.cable.close()
        for station in (attacker, defender):
            station.expect(LOST, timeout=30)
            station.type(ENTER)
            self.assertEqual(station.finish(), 0)


if __name__ == "__main__":
    unittest.main()
