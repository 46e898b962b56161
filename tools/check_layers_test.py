#!/usr/bin/env python3
"""The layer check run on small trees planted in a temporary folder: each
tree holds one include the graph allows or forbids, or a loop of headers.

    cd tools && python3 -m unittest -v check_layers_test
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


# A file of the graph in every tree, so that a tree of tests alone is checked.
GROUND = {"screen/surfaces.h": "#pragma once\n"}


def run_checker(files, ground=GROUND):
    """Writes files ({path: text}) into a fresh tree and checks it."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**ground, **files}.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True,
                              text=True, timeout=60)
    return done.returncode, done.stderr


def including(*names):
    return "#pragma once\n" + "".join("#include %s\n" % name for name in names)


# (case, the file that includes, what it includes)
ALLOWED = [
    ("board uses screen", "board/board.cpp", '"screen/graphics.h"'),
    ("game uses link", "game/turns.cpp", '"link/port.h"'),
    ("asking_again uses game", "asking_again/frames.cpp", '"game/answers.h"'),
    ("player uses board", "player/shooter.cpp", '"board/board.h"'),
    ("player uses the one screen header it is given", "player/computer_player.cpp",
     '"screen/keys.h"'),
    ("a folder uses itself", "screen/console.cpp", '"screen/console.h"'),
    ("platform uses the player", "platform/main.cpp", '"player/computer_player.h"'),
    ("platform knows the machine", "platform/sdl_window.cpp", "<SDL.h>"),
    ("platform's subfolders are platform", "platform/window/sdl_window.cpp", "<SDL.h>"),
    ("platform's subfolders use each other", "platform/line/tcp_line.cpp",
     '"platform/event_wait.h"'),
    ("platform's subfolders use the game", "platform/computer/computer_opponent.cpp",
     '"player/computer_player.h"'),
    ("the standard library is everyone's", "screen/font8x8.cpp", "<cstdint>"),
    ("tests use any folder", "tests/window_test.cpp", '"platform/sdl_window.h"'),
    ("test doubles use any folder", "testing/fakes.h", '"game/game_state.h"'),
    ("fuzz targets see the machine", "fuzz/harness.cpp", "<unistd.h>"),
]

# (case, the file that includes, what it includes, what the message says)
FORBIDDEN = [
    ("the player knows no game header", "player/computer_player.cpp",
     '"game/dispatcher.h"',
     "player/computer_player.cpp:2: player/ may not include game/dispatcher.h "
     "(player/ may use board/, screen/keys.h, game/game_events.h)"),
    ("the player is given one screen header, not the folder", "player/shooter.cpp",
     '"screen/graphics.h"', "player/ may not include screen/graphics.h"),
    ("the player knows no line", "player/shooter.cpp", '"link/port.h"',
     "player/ may not include link/port.h"),
    ("screen uses nothing", "screen/graphics.cpp", '"board/board.h"',
     "screen/ may not include board/board.h (screen/ may use only itself)"),
    ("board does not know the line", "board/board.cpp", '"link/line.h"',
     "board/ may not include link/line.h"),
    ("game does not know the machine's folder", "game/turns.cpp",
     '"platform/settings.h"', "game/ may not include platform/settings.h"),
    ("game does not know platform's subfolders", "game/turns.cpp",
     '"platform/window/sdl_window.h"', "game/ may not include platform/window/sdl_window.h"),
    ("game does not know test doubles", "game/turns.cpp", '"testing/fakes.h"',
     "game/ may not include testing/fakes.h"),
    ("a project header names its folder", "game/turns.cpp", '"turn_order.h"',
     'game/ includes "turn_order.h"; name the folder'),
    ("terminals are the machine's", "link/port.cpp", "<termios.h>",
     "link/ includes <termios.h>; only platform/ knows the machine"),
    ("Xlib is the machine's", "game/turns.cpp", "<X11/Xlib.h>",
     "game/ includes <X11/Xlib.h>; only platform/ knows the machine"),
    ("SDL is the machine's, even for the player", "player/shooter.cpp", "<SDL.h>",
     "player/ includes <SDL.h>"),
]


class Includes(unittest.TestCase):
    def test_allowed_includes_pass(self):
        for case, path, name in ALLOWED:
            with self.subTest(case):
                status, errors = run_checker({path: including(name)})
                self.assertEqual((status, errors), (0, ""))

    def test_forbidden_includes_fail_and_name_the_line(self):
        for case, path, name, message in FORBIDDEN:
            with self.subTest(case):
                status, errors = run_checker({path: including(name)})
                self.assertEqual(status, 1, errors)
                self.assertIn(message, errors)

    def test_every_fault_of_a_tree_is_told(self):
        status, errors = run_checker({
            "player/shooter.cpp": including('"board/board.h"', '"game/turns.h"'),
            "screen/console.cpp": including('"link/port.h"', "<cstdio>", "<poll.h>"),
        })
        self.assertEqual(status, 1)
        self.assertIn("player/shooter.cpp:3: player/ may not include game/turns.h", errors)
        self.assertIn("screen/console.cpp:2: screen/ may not include link/port.h", errors)
        self.assertIn("screen/console.cpp:4: screen/ includes <poll.h>", errors)
        self.assertIn("check_layers: 3 fault(s)", errors)

    def test_a_tree_without_sources_is_an_error_of_its_own(self):
        status, errors = run_checker({"tests/board_test.cpp": including('"board/board.h"')},
                                     ground={})
        self.assertEqual(status, 2)
        self.assertIn("no sources", errors)


class Loops(unittest.TestCase):
    def test_two_headers_that_include_each_other(self):
        status, errors = run_checker({
            "game/turn_order.h": including('"game/line_extension.h"'),
            "game/line_extension.h": including("<cstdint>", '"game/turn_order.h"'),
        })
        self.assertEqual(status, 1)
        self.assertIn("include loop: game/line_extension.h:3 -> game/turn_order.h:2"
                      " -> game/line_extension.h", errors)

    def test_only_the_headers_of_a_loop_are_told(self):
        status, errors = run_checker({
            # A chain that closes no loop...
            "game/a.h": including('"game/b.h"'),
            "game/b.h": including('"link/c.h"'),
            "link/c.h": including("<cstdint>"),
            # ...and a loop among test fixtures, which may include any folder
            # but not go round in a circle.
            "tests/e.h": including('"tests/f.h"'),
            "tests/f.h": including('"game/a.h"', '"tests/e.h"'),
        })
        self.assertEqual(status, 1)
        self.assertIn("include loop: tests/e.h:2 -> tests/f.h:3 -> tests/e.h", errors)
        self.assertEqual(errors.count("include loop"), 1, errors)

    def test_a_header_that_includes_itself(self):
        status, errors = run_checker({"board/board.h": including('"board/board.h"')})
        self.assertEqual(status, 1)
        self.assertIn("include loop: board/board.h:2 -> board/board.h", errors)

    def test_sources_that_include_each_others_headers_are_no_loop(self):
        status, errors = run_checker({
            "game/turn_order.h": including("<cstdint>"),
            "game/line_extension.h": including("<cstdint>"),
            "game/turn_order.cpp": including('"game/turn_order.h"', '"game/line_extension.h"'),
            "game/line_extension.cpp": including('"game/line_extension.h"',
                                                 '"game/turn_order.h"'),
        })
        self.assertEqual((status, errors), (0, ""))

    def test_a_longer_loop_is_shown_whole(self):
        status, errors = run_checker({
            "game/a.h": including('"game/b.h"'),
            "game/b.h": including('"game/c.h"'),
            "game/c.h": including('"game/d.h"'),
            "game/d.h": including('"game/b.h"'),
        })
        self.assertEqual(status, 1)
        self.assertIn("include loop: game/b.h:2 -> game/c.h:2 -> game/d.h:2 -> game/b.h",
                      errors)
        self.assertEqual(errors.count("include loop"), 1, errors)


if __name__ == "__main__":
    unittest.main()
