"""Who shoots first: exactly one station, normally the one that finished
placing first, also when a READY is lost, when both finish together, and
when a fast typist leaves the other's READY unread."""

import time
import unittest

from relay import Relay
from station import ENTER, ESCAPE, FLEET, Game, first_turn_prompt, keys_for_fleet


def end_game(test, game):
    one, two = game.stations
    one.type(ESCAPE)
    two.expect(r"O outro jogador desistiu", timeout=30)
    for station in game.stations:
        station.type(ENTER)
        test.assertEqual(station.finish(), 0)


class TurnOrder(unittest.TestCase):
    def test_lost_ready_still_gives_a_normal_game(self):
        relay = Relay(drop_first_containing=b"READY")
        self.addCleanup(relay.close)
        game = Game(self, ends=relay.ends)
        one, two = game.stations
        game.place_in_turn(one, two)
        self.assertEqual(len(relay.dropped), 1, "the first READY was dropped")
        self.assertEqual(first_turn_prompt(one), "shoot")
        self.assertEqual(first_turn_prompt(two), "receive")
        # The game goes on normally: a shot is answered and counted.
        one.shoot((0, 9), 0)
        one.expect(r"^status 10 300 ENVIAR TIRO 1$")
        two.expect(r"^status 10 300 A RECEBER o TIRO 1$")
        end_game(self, game)

    def test_both_finishing_at_once_gives_exactly_one_shooter(self):
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                game = Game(self)
                one, two = game.stations
                keys = keys_for_fleet(FLEET)
                last_enter = len(keys) - 1
                for station in game.stations:
                    station.type(keys[:last_enter])
                for station in game.stations:
                    station.expect(r"^status 50 300 POSICIONE O CANO <25> de 25\.$")
                time.sleep(0.3)
                one.type(ENTER)
                two.type(ENTER)
                for station in game.stations:
                    station.expect(r"^status 10 300 (ENVIAR|A RECEBER o) TIRO 0$")
                self.assertEqual(sorted([first_turn_prompt(one), first_turn_prompt(two)]),
                                 ["receive", "shoot"])
                end_game(self, game)

    def test_fast_typist_does_not_make_two_shooters(self):
        game = Game(self)
        one, two = game.stations
        one.place_fleet(FLEET)
        one.expect(r"^status 10 300 Aguardar pelo adversario concluir a colocação$")
        # The second player types his whole fleet in one go: his station
        # reads no message until the placement is over.
        two.type(keys_for_fleet(list(reversed(FLEET))))
        two.expect(r"^status 10 300 A RECEBER o TIRO 0$")
        one.expect(r"^status 10 300 ENVIAR TIRO 0$")
        self.assertEqual(first_turn_prompt(two), "receive")
        self.assertEqual(first_turn_prompt(one), "shoot")
        end_game(self, game)


if __name__ == "__main__":
    unittest.main()
