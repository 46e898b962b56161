"""A person plays with the mouse alone, in a real window on a virtual X
display: clicks (XTEST) place a whole fleet and fire, and the transcript
shows what the keys would have shown."""

import os
import shutil
import time
import unittest

from station import FLEET, Station, ship_cells, workdir
from xtest import XPointer, start_xvfb

DISPLAY_WIDTH, DISPLAY_HEIGHT = 1024, 768
PICTURE_WIDTH, PICTURE_HEIGHT = 640, 480
OWN_BOARD, TARGET_BOARD, BOARD_TOP, CELL = 40, 350, 20, 25
FIRST_TURN = r"^status 10 300 (ENVIAR TIRO 0|A RECEBER o TIRO 0)$"


def window_origin():
    """Where the window shows the picture: in the middle of the display with
    room for a window manager's frame (a 40-pixel title bar above, 8-pixel
    borders), at the largest whole scale that fits with it (no window
    manager moves it here)."""
    top_frame, side_frame = 40, 8
    scale = max(1, min((DISPLAY_WIDTH - 2 * side_frame) // PICTURE_WIDTH,
                       (DISPLAY_HEIGHT - top_frame - side_frame) // PICTURE_HEIGHT))
    return ((DISPLAY_WIDTH - PICTURE_WIDTH * scale - 2 * side_frame) // 2 + side_frame,
            (DISPLAY_HEIGHT - PICTURE_HEIGHT * scale - top_frame - side_frame) // 2 + top_frame,
            scale)


def cell_point(board_x, cell):
    left, top, scale = window_origin()
    x, y = cell
    return (left + (board_x + CELL * x + CELL // 2) * scale,
            top + (BOARD_TOP + CELL * y + CELL // 2) * scale)


@unittest.skipUnless(shutil.which("Xvfb"), "needs Xvfb")
class MouseAlone(unittest.TestCase):
    def setUp(self):
        self.display = ":%d" % (150 + os.getpid() % 100)
        self.xvfb = start_xvfb(self.display, DISPLAY_WIDTH, DISPLAY_HEIGHT)
        self.addCleanup(self.stop_xvfb)

    def stop_xvfb(self):
        self.xvfb.terminate()
        self.xvfb.wait()

    @staticmethod
    def click_until(station, pointer, point, pattern, tries=8):
        """Clicks until the station shows `pattern`: the cursor is on the
        window only once the prompt is drawn and the window thread has the
        picture, which a loaded machine may delay. A click that comes twice
        lands on the cell already taken, which only sounds a refusal."""
        for _ in range(tries):
            time.sleep(0.1)
            pointer.click(*point)
            try:
                return station.expect(pattern, timeout=1.5)
            except AssertionError:
                continue
        raise AssertionError("no click got %r" % pattern)

    def test_clicks_place_the_fleet_and_fire(self):
        person = Station("person", "computer:1", workdir(), extra_env={
            "SALVO_VIDEO": "window", "DISPLAY": self.display, "SDL_AUDIODRIVER": "dummy",
            "SALVO_PACE": "0", "SALVO_SEED": "8"})
        self.addCleanup(person.kill)
        pointer = XPointer(self.display)
        self.addCleanup(pointer.close)
        cells = ship_cells(FLEET)
        person.expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
        for number, cell in enumerate(cells, start=1):
            after = (r"^status 50 300 POSICIONE O CANO <%d> de 25\.$" % (number + 1)
                     if number < len(cells) else FIRST_TURN)
            self.click_until(person, pointer, cell_point(OWN_BOARD, cell), after)
        self.assertFalse(person.has(r"BATOTA"), "the fleet the clicks placed was refused")
        self.assertEqual(sum(1 for line in person.lines() if line == "tone 800 100"), 25)
        person.expect(r"^status 10 300 ENVIAR TIRO 0$")
        self.click_until(person, pointer, cell_point(TARGET_BOARD, (6, 4)),
                         r"^status 10 300 ENVIAR TIRO 1$")
        person.process.terminate()
        self.assertEqual(person.finish(), 0)


if __name__ == "__main__":
    unittest.main()
