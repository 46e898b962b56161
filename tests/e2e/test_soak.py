"""A short soak: whole games in a row, one on each kind of cable, with the
stations' descriptors counted (tools/soak.py runs the long one)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import soak  # noqa: E402


class ShortSoak(unittest.TestCase):
    def test_three_whole_games_in_a_row(self):
        result = soak.soak(games=3, cables=soak.CABLE_KINDS)
        print("\n" + result.report())
        self.assertEqual(result.failures, [])
        self.assertEqual([kind for _, kind, _ in result.games], list(soak.CABLE_KINDS))
        self.assertTrue(all(game.finished() for _, _, game in result.games))
        # Every station's descriptors were counted at both points.
        for (kind, station, point), counts in result.fd_table().items():
            self.assertNotIn(None, counts, (kind, station, point))
        self.assertEqual(len(result.fd_table()), 3 * 2 * 2)


if __name__ == "__main__":
    unittest.main()
