"""The questions asked on the command line are answered without a game;
any other argument is ignored and the game starts."""

import os
import re
import subprocess
import unittest
from collections import namedtuple

from station import ENTER, ESCAPE, SALVO, Station, free_port, workdir

SYNCHRONISING = r"^status 10 200 A SINCRONIZAR OS COMPUTADORES"
CMAKE_LISTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                           "CMakeLists.txt")


def project_version():
    with open(CMAKE_LISTS, encoding="utf-8") as f:
        return re.search(r"^project\(salvo VERSION (\S+)", f.read(), re.M).group(1)


# What an answer must hold: a pattern the whole of standard output matches.
Question = namedtuple("Question", "name arguments pattern")
QUESTIONS = [
    Question("help_names_the_port_the_way_out_the_computer_and_the_window_keys", ["--help"],
             r"(?=.*SALVO_PORT)(?=.*Escape)(?=.*SALVO_PORT=computer)"
             r"(?=.*tcp-listen:)(?=.*/dev/ttyS0)"
             r"(?=.*\n  F11 )(?=.*Alt\+Enter)(?=.*\n  F2 )(?=.*\n  left click )"
             r"(?=.*\n  right click ).*"),
    Question("version_is_the_project_version", ["--version"],
             r"salvo " + re.escape(project_version()) + r"\n"),
    Question("first_question_is_answered", ["ignored", "--version", "--help"],
             r"salvo " + re.escape(project_version()) + r"\n"),
]


class Questions(unittest.TestCase):
    def test_each_answer_opens_nothing_and_ends_with_zero(self):
        for case in QUESTIONS:
            with self.subTest(case=case.name):
                folder = workdir()
                transcript = os.path.join(folder, "never.txt")
                # Each of these would refuse a start with status 1 were it used.
                env = dict(os.environ, SALVO_PORT=os.path.join(folder, "no-such-port"),
                           SALVO_VIDEO="window", SDL_VIDEODRIVER="no-such-driver",
                           SALVO_TRANSCRIPT=transcript)
                done = subprocess.run([SALVO, *case.arguments], env=env, capture_output=True,
                                      stdin=subprocess.DEVNULL, timeout=10, text=True)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, "")
                self.assertIsNotNone(re.fullmatch(case.pattern, done.stdout, re.S), done.stdout)
                self.assertFalse(os.path.exists(transcript))

    def test_an_answer_that_cannot_be_written_ends_with_one(self):
        with open("/dev/full", "w") as full:
            done = subprocess.run([SALVO, "--help"], stdout=full, stdin=subprocess.DEVNULL,
                                  timeout=10)
        self.assertEqual(done.returncode, 1)


class OtherArguments(unittest.TestCase):
    def test_unknown_arguments_are_ignored_and_the_game_starts(self):
        folder = workdir()
        station = Station("ignored", "tcp-listen:127.0.0.1:%d" % free_port(), folder,
                          arguments=["--no-such-option", "-h", "extra"])
        self.addCleanup(station.kill)
        station.expect(SYNCHRONISING)
        station.type(ESCAPE)
        station.expect(r"^status 10 300 Desistiu de jogar")
        station.type(ENTER)
        self.assertEqual(station.finish(), 0)
        self.assertEqual(station.lines()[-1], "exit 0")


if __name__ == "__main__":
    unittest.main()
