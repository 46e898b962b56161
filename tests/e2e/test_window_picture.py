"""What a window station shows on a real (virtual) X display is its picture,
pixel for pixel: after a new screen, which goes to the display as the
window's pixels, and after cursor steps, which go as filled rectangles of
one colour each."""

import os
import shutil
import time
import unittest

from station import Station, read_png_indices, workdir
from test_mouse import DISPLAY_HEIGHT, DISPLAY_WIDTH, PICTURE_HEIGHT, PICTURE_WIDTH, window_origin
from xtest import XKeyboard, XScreen, start_xvfb

# The standard VGA colours, in colour-number order.
VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
SETTLE_S = 0.5  # for the last picture to reach the display


@unittest.skipUnless(shutil.which("Xvfb"), "needs Xvfb")
class WindowPicture(unittest.TestCase):
    def setUp(self):
        self.display = ":%d" % (50 + os.getpid() % 100)
        xvfb = start_xvfb(self.display, DISPLAY_WIDTH, DISPLAY_HEIGHT)
        self.addCleanup(xvfb.wait)
        self.addCleanup(xvfb.terminate)
        self.person = Station("person", "computer:1", workdir(), extra_env={
            "SALVO_VIDEO": "window", "DISPLAY": self.display, "SDL_AUDIODRIVER": "dummy",
            "SALVO_PACE": "0", "SALVO_SEED": "8"})
        self.addCleanup(self.person.kill)

    def assert_window_shows_the_picture(self, when):
        time.sleep(SETTLE_S)
        picture = read_png_indices(self.person.take_screenshot())
        left, top, scale = window_origin()
        screen = XScreen(self.display)
        try:
            shown = screen.rgb_rows(left, top, PICTURE_WIDTH * scale, PICTURE_HEIGHT * scale)
        finally:
            screen.close()
        wrong = []
        for y in range(PICTURE_HEIGHT * scale):
            row, colours = shown[y], picture[y // scale]
            for x in range(PICTURE_WIDTH * scale):
                if row[x] != VGA[colours[x // scale]]:
                    wrong.append((x // scale, y // scale))
        if wrong:
            self.fail("%s: %d window pixels differ from the picture, the first at %s"
                      % (when, len(wrong), wrong[0]))

    def test_the_window_shows_the_picture_after_a_new_screen_and_after_cursor_steps(self):
        self.person.expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
        self.assert_window_shows_the_picture("the placement screen")
        keys = XKeyboard(self.display)
        self.addCleanup(keys.close)
        for key in ("Right", "Right", "Down"):
            keys.press(key)
            keys.sync()
            time.sleep(0.2)  # one step to a picture
        self.assert_window_shows_the_picture("after three cursor steps")


if __name__ == "__main__":
    unittest.main()
