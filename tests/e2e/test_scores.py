"""salvo --scores prints the record of games kept under XDG_STATE_HOME (or
HOME), in the player's language, and never changes it; SALVO_SCORES takes
only on and off. Every run points HOME and XDG_STATE_HOME at a folder of
its own."""

import os
import subprocess
import unittest
from collections import namedtuple

from station import ESCAPE, ENTER, FLEET, LOCALE_NAMES, SALVO, Station, free_port, workdir
from test_after_game import BEGIN, FIRST_TURN, GAVE_UP, play_to_the_end

EMPTY = "won 0 lost 0 gave-up 0 other-gave-up 0 link-lost 0 win-shots 0 fewest-shots 0"
RECORD = ("salvo-scores 1\n"
          "computer-1 " + EMPTY + "\n"
          "computer-2 " + EMPTY + "\n"
          "computer-3 won 2 lost 1 gave-up 1 other-gave-up 0 link-lost 0 win-shots 85 "
          "fewest-shots 40\n"
          "person won 0 lost 0 gave-up 0 other-gave-up 1 link-lost 2 win-shots 0 fewest-shots 0\n")


def environment(folder, extra):
    env = {name: value for name, value in os.environ.items()
           if name not in LOCALE_NAMES and name not in ("XDG_STATE_HOME", "SALVO_SCORES")}
    env.update({"HOME": os.path.join(folder, "home")})
    env.update(extra)
    return env


# Where the record is (relative to the run's folder), what stands there, the
# language, and what the answer must be.
Case = namedtuple("Case", "name state_home record language status out err")
CASES = [
    Case("record_under_xdg_state_home", "state", RECORD, None, 0,
         ["/state/salvo/scores:\n",
          "Against the computer at level 3, games: 4\n"
          "  won 2, lost 1, gave up 1, the other gave up 0, link lost 0\n"
          "  shots to win: fewest 40, mean 42.5\n"
          "Against a person over the line, games: 3\n"
          "  won 0, lost 0, gave up 0, the other gave up 1, link lost 2\n"], []),
    Case("record_under_home_when_xdg_state_home_is_unset", None, RECORD, None, 0,
         ["/home/.local/state/salvo/scores:\n", "games: 4\n"], []),
    Case("relative_xdg_state_home_is_ignored", "relative", RECORD, None, 0,
         ["/home/.local/state/salvo/scores:\n"], []),
    Case("in_the_players_language", "state", RECORD, "pt", 0,
         ["Contra o computador no nível 3, jogos: 4\n", "média 42,5\n"], []),
    Case("no_record_yet", "state", None, None, 0, ["No game is recorded yet"], []),
    Case("damaged_record_is_told_and_left", "state", "salvo-scores 1\ncomputer-1 won", None, 1,
         [], ["salvo: ", "is not as salvo writes it"]),
    Case("empty_record_is_told_and_left", "state", "", None, 1, [],
         ["is not as salvo writes it"]),
    Case("newer_record_is_told_and_left", "state", "salvo-scores 2\nanything\n", None, 1, [],
         ["from a newer salvo"]),
]


class Scores(unittest.TestCase):
    def test_scores_answer(self):
        for case in CASES:
            with self.subTest(case=case.name):
                folder = workdir()
                extra = {}
                if case.state_home == "relative":
                    extra["XDG_STATE_HOME"] = "state"
                    state = os.path.join(folder, "home", ".local", "state")
                    # Were the relative value followed from the working
                    # folder, this would be read and refused.
                    os.makedirs(os.path.join(folder, "state", "salvo"))
                    with open(os.path.join(folder, "state", "salvo", "scores"), "w") as f:
                        f.write("salvo-scores 2\n")
                elif case.state_home:
                    extra["XDG_STATE_HOME"] = os.path.join(folder, case.state_home)
                    state = extra["XDG_STATE_HOME"]
                else:
                    state = os.path.join(folder, "home", ".local", "state")
                if case.language:
                    extra["LANGUAGE"] = case.language
                    extra["LANG"] = "C.UTF-8"
                record = os.path.join(state, "salvo", "scores")
                if case.record is not None:
                    os.makedirs(os.path.dirname(record))
                    with open(record, "w", encoding="utf-8") as f:
                        f.write(case.record)
                before = sorted(os.walk(folder))
                done = subprocess.run([os.path.abspath(SALVO), "--scores"], env=environment(folder, extra),
                                      capture_output=True, stdin=subprocess.DEVNULL, timeout=10,
                                      cwd=folder, text=True)
                self.assertEqual(done.returncode, case.status, done.stderr)
                for piece in case.out:
                    self.assertIn(piece, done.stdout)
                if not case.out:
                    self.assertEqual(done.stdout, "")
                for piece in case.err:
                    self.assertIn(piece, done.stderr)
                if not case.err:
                    self.assertEqual(done.stderr, "")
                # Reading makes no folder and moves no file.
                self.assertEqual(sorted(os.walk(folder)), before)
                if case.record is not None:
                    with open(record, encoding="utf-8") as f:
                        self.assertEqual(f.read(), case.record)


class ScoresSetting(unittest.TestCase):
    def test_a_value_other_than_on_or_off_is_refused_at_start(self):
        folder = workdir()
        done = subprocess.run([SALVO], env=environment(folder, {
            "SALVO_SCORES": "no", "SALVO_VIDEO": "headless",
            "SALVO_PORT": "tcp-listen:127.0.0.1:%d" % free_port()}),
            capture_output=True, stdin=subprocess.DEVNULL, timeout=10, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertIn("SALVO_SCORES=no: must be 'on' or 'off'", done.stderr)

    def test_on_and_off_start_a_game(self):
        for value in ("on", "off"):
            with self.subTest(value=value):
                folder = workdir()
                station = Station("one", "tcp-listen:127.0.0.1:%d" % free_port(), folder,
                                  extra_env={"SALVO_SCORES": value})
                self.addCleanup(station.kill)
                station.expect(r"^status 10 200 A SINCRONIZAR OS COMPUTADORES")
                station.type(ESCAPE)
                station.expect(r"^status 10 300 Desistiu de jogar")
                station.type(ENTER)
                self.assertEqual(station.finish(), 0)


class ThreeGamesAgainstTheComputer(unittest.TestCase):
    """A person plays one game to its end and gives up two more against
    the computer station his own starts; each end shows the record so far,
    and --scores shows all three."""

    def test_every_game_is_in_the_record(self):
        folder = workdir()
        person = Station("person", "computer:1", folder,
                         extra_env={"SALVO_SCORES": "on", "SALVO_PACE": "0", "SALVO_SEED": "7"})
        self.addCleanup(person.kill)
        person.expect(BEGIN)
        person.place_fleet(FLEET)
        first = play_to_the_end(person)
        self.assertIn(first, ("event asked enter won", "event asked enter lost"))
        won = 1 if first.endswith("won") else 0
        # The record comes before the end asks for a key.
        self.assertTrue(person.has(r"^log 13 <CPU> vs PC 1: %dV %dD, desist. 0/0, lig. 0, tiros "
                                   % (won, 1 - won)))
        for game in (2, 3):
            person.type(b"n", pause=0.25)
            person.expect(r"^event new-game begins %d$" % game, timeout=30)
            person.cursors = {"own": (0, 0), "target": (0, 0)}
            person.place_fleet(FLEET)
            person.expect(FIRST_TURN, timeout=60)
            person.type(ESCAPE, pause=0.25)
            person.expect(GAVE_UP)
            self.assertTrue(person.has(r"^log 13 <CPU> vs PC 1: %dV %dD, desist. %d/0, lig. 0"
                                       % (won, 1 - won, game - 1)))
        person.type(ENTER, pause=0.25)
        self.assertEqual(person.finish(timeout=30), 0)

        done = subprocess.run([os.path.abspath(SALVO), "--scores"],
                              env=environment(folder, {"HOME": folder,
                                                       "XDG_STATE_HOME": os.path.join(folder, "state")}),
                              capture_output=True, stdin=subprocess.DEVNULL, timeout=10, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("Against the computer at level 1, games: 3\n"
                      "  won %d, lost %d, gave up 2, the other gave up 0, link lost 0\n"
                      % (won, 1 - won), done.stdout)
        self.assertNotIn("level 3", done.stdout)


if __name__ == "__main__":
    unittest.main()
