"""What a window station shows on a real (virtual) X display is its picture,
pixel for pixel: after a new screen, which goes to the display as the
window's pixels, and after cursor steps, which go as filled rectangles of
one colour each. A window made tens of thousands of pixels large (by
another client, straight through the X server, with no window manager to
heed the window's own limits) comes back to the size of the display, goes
on showing the picture, and costs the station no more memory than a
window that fills the display."""

import os
import re
import shutil
import subprocess
import time
import unittest

from station import Station, read_png_indices, workdir
from test_mouse import DISPLAY_HEIGHT, DISPLAY_WIDTH, PICTURE_HEIGHT, PICTURE_WIDTH, window_origin
from xtest import XKeyboard, XScreen, XWindows, start_xvfb

# The standard VGA colours, in colour-number order.
VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
SETTLE_S = 0.5  # for the last picture to reach the display
BOUND_S = 10
HUGE = 32767  # the largest size X allows
# What a window that fills the display may add to a station's peak memory:
# its pixels (3 MB) several times over. One at the huge size would cost 4 GB.
MARGIN_KB = 32 * 1024
WINDOW = re.compile(r'^\s*(0x[0-9a-f]+) "salvo": \(.*?\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)',
                    re.MULTILINE)


def peak_memory_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no peak memory for %d" % pid)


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

    def assert_window_shows_the_picture(self, when, origin=None):
        """The picture shown at origin (left, top, scale), by default where
        a new window shows it."""
        time.sleep(SETTLE_S)
        picture = read_png_indices(self.person.take_screenshot())
        left, top, scale = origin or window_origin()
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

    def window(self):
        """The window's id, size and place on the display."""
        tree = subprocess.run(["xwininfo", "-display", self.display, "-root", "-tree"],
                              capture_output=True, text=True, timeout=BOUND_S).stdout
        match = WINDOW.search(tree)
        self.assertIsNotNone(match, "no window on the display")
        wid, width, height, left, top = match.groups()
        return int(wid, 16), int(width), int(height), int(left), int(top)

    @unittest.skipUnless(shutil.which("xwininfo"), "needs xwininfo")
    def test_a_window_made_huge_comes_back_to_the_display_and_costs_no_more(self):
        self.person.expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
        time.sleep(SETTLE_S)
        normal_kb = peak_memory_kb(self.person.process.pid)
        windows = XWindows(self.display)
        self.addCleanup(windows.close)
        windows.resize(self.window()[0], HUGE, HUGE)
        deadline = time.monotonic() + BOUND_S
        while True:
            _, width, height, left, top = self.window()
            if width <= DISPLAY_WIDTH and height <= DISPLAY_HEIGHT:
                break
            if time.monotonic() > deadline:
                self.fail("the window stayed %dx%d" % (width, height))
            time.sleep(0.05)
        self.assertEqual((width, height), (DISPLAY_WIDTH, DISPLAY_HEIGHT))

        keys = XKeyboard(self.display)
        self.addCleanup(keys.close)
        keys.press("Right")
        keys.sync()
        scale = max(1, min(width // PICTURE_WIDTH, height // PICTURE_HEIGHT))
        self.assert_window_shows_the_picture(
            "after a cursor step in the window brought back",
            (left + (width - PICTURE_WIDTH * scale) // 2,
             top + (height - PICTURE_HEIGHT * scale) // 2, scale))
        self.assertIsNone(self.person.process.poll(), "the station ended")
        self.assertLess(peak_memory_kb(self.person.process.pid), normal_kb + MARGIN_KB)


if __name__ == "__main__":
    unittest.main()
