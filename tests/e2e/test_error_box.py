"""A start refused without a terminal shows its message in SDL's error box
on a real (virtual) X display, and the box goes with its station: a
station asked to end while the box shows ends at once with status 1, and
one killed outright leaves neither a box process nor its window behind."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from station import Station, workdir
from xtest import start_xvfb

DISPLAY_WIDTH, DISPLAY_HEIGHT = 1024, 768
BOUND_S = 10  # far more than any step here takes on a loaded machine
BOX_WINDOW = re.compile(r'^\s*0x[0-9a-f]+ "salvo":', re.MULTILINE)


def descendants(pid):
    """Every process below pid, as /proc shows them now."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, waiting = [], [pid]
    while waiting:
        for child in children.get(waiting.pop(), []):
            found.append(child)
            waiting.append(child)
    return found


def running(pid):
    """Whether pid is a process that still runs (a zombie holds nothing)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_until(condition, bound_s=BOUND_S):
    deadline = time.monotonic() + bound_s
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xwininfo"), "needs Xvfb and xwininfo")
class ErrorBox(unittest.TestCase):
    def setUp(self):
        self.display = ":%d" % (250 + os.getpid() % 100)
        xvfb = start_xvfb(self.display, DISPLAY_WIDTH, DISPLAY_HEIGHT)
        self.addCleanup(xvfb.wait)
        self.addCleanup(xvfb.terminate)
        self.home = tempfile.mkdtemp(prefix="salvo-e2e-home-")

    def box_windows(self):
        tree = subprocess.run(["xwininfo", "-display", self.display, "-root", "-tree"],
                              capture_output=True, text=True, timeout=BOUND_S).stdout
        return len(BOX_WINDOW.findall(tree))

    def refused_station(self):
        folder = workdir()
        station = Station("refused", os.path.join(folder, "no-such-tty"), folder, extra_env={
            "SALVO_VIDEO": "window", "DISPLAY": self.display, "SDL_AUDIODRIVER": "dummy",
            "HOME": self.home, "XDG_CONFIG_HOME": self.home, "XDG_DATA_HOME": self.home,
            "XDG_CACHE_HOME": self.home, "XDG_RUNTIME_DIR": self.home})
        return station

    @staticmethod
    def kill_left_behind(pids):
        for pid in pids:
            if running(pid):
                os.kill(pid, signal.SIGKILL)

    def test_the_box_goes_with_its_station_however_the_station_ends(self):
        for name, number, status in (("SIGTERM", signal.SIGTERM, 1),
                                     ("SIGINT", signal.SIGINT, 1),
                                     ("SIGKILL", signal.SIGKILL, -signal.SIGKILL)):
            with self.subTest(signal=name):
                station = self.refused_station()
                showing = []
                try:
                    self.assertTrue(wait_until(lambda: self.box_windows() == 1), "no box showed")
                    showing = descendants(station.process.pid)
                    self.assertTrue(showing, "the box shows from no process of its own")

                    station.process.send_signal(number)
                    try:
                        ended = station.process.wait(timeout=BOUND_S)
                    except subprocess.TimeoutExpired:
                        ended = None
                    self.assertEqual(ended, status, "how the station ended while its box showed")
                    if status == 1:
                        self.assertEqual(station.lines(), ["exit 1"])
                    left = [pid for pid in showing if not wait_until(lambda: not running(pid))]
                    self.assertEqual(left, [], "box processes outlived the station")
                    self.assertTrue(wait_until(lambda: self.box_windows() == 0),
                                    "the box stayed on the display")
                finally:
                    # A box left behind is ended here, so that the next case
                    # starts with none.
                    self.kill_left_behind(showing)
                    station.kill()
                    wait_until(lambda: self.box_windows() == 0)

if __name__ == "__main__":
    unittest.main()
