"""Two stations find each other behind their starfields, whichever starts
first; a station alone keeps calling and gives up on Escape."""

import os
import signal
import socket
import stat
import time
import unittest

from station import ENTER, ESCAPE, Cable, Station, free_port, workdir

BEGIN = r"^log 3 <CPU> LET THE GAME BEGIN$"
SYNC_NOTICE = "status 10 200 A SINCRONIZAR OS COMPUTADORES...AGUARDE QUE O OUTRO JOGADOR EXECUTE..."
# How much of a setting's value a message quotes before "...".
QUOTED_VALUE_CHARS = 64


class StartUp(unittest.TestCase):
    def start_pair(self, kind, first, gap_s):
        folder = workdir()
        cable = Cable(kind, folder)
        self.addCleanup(cable.close)
        names = ("one", "two")
        stations = {}
        order = (0, 1) if first == 0 else (1, 0)
        for index in order:
            stations[index] = Station(names[index], cable.ends[index], folder)
            self.addCleanup(stations[index].kill)
            if index == order[0]:
                stations[index].expect("^" + SYNC_NOTICE.replace(".", r"\.") + "$")
                time.sleep(gap_s)
        for station in stations.values():
            station.expect(BEGIN)
        # One player leaves; the other hears of it.
        stations[0].expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
        stations[1].expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
        stations[0].type(ESCAPE)
        stations[0].expect(r"^status 10 300 Desistiu de jogar\.\.\.Prima tecla ENTER\.$")
        stations[1].expect(r"^status 10 300 O outro jogador desistiu\.\.\.prima ENTER$")
        for station in stations.values():
            station.type(ENTER)
            self.assertEqual(station.finish(), 0)
            self.assertEqual(station.lines()[-1], "exit 0")

    def test_tcp_listener_first(self):
        self.start_pair("tcp", first=0, gap_s=2)

    def test_tcp_connector_first(self):
        self.start_pair("tcp", first=1, gap_s=3)

    def test_pty_pair_either_order(self):
        self.start_pair("pty", first=0, gap_s=1)
        self.start_pair("pty", first=1, gap_s=2)


class Alone(unittest.TestCase):
    def test_keeps_sending_sync_frames_and_gives_up_on_escape(self):
        folder = workdir()
        with socket.socket() as listener:
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            port = listener.getsockname()[1]
            station = Station("alone", "tcp:127.0.0.1:%d" % port, folder)
            self.addCleanup(station.kill)
            listener.settimeout(10)
            peer, _ = listener.accept()
            with peer:
                peer.settimeout(10)
                received = b""
                while received.count(b"*") < 3:
                    received += peer.recv(4096)
                frames = received.split(b"*")[:3]
                self.assertEqual(frames, [b"#" * 18] * 3)
                station.type(b"x" + ESCAPE)
                station.expect(r"^status 10 300 Desistiu de jogar")
                deadline = time.monotonic() + 10
                while b"ESC#ESC#*" not in received and time.monotonic() < deadline:
                    received += peer.recv(4096)
                self.assertIn(b"ESC#ESC#*", received)
                station.type(ENTER)
                self.assertEqual(station.finish(), 0)
        self.assertIn(SYNC_NOTICE, station.lines())
        self.assertEqual(station.lines()[-1], "exit 0")


    def test_endless_input_does_not_hold_back_the_first_screen(self):
        # Typed-ahead keys are dropped at start-up; an input that never runs
        # dry is not typed ahead.
        folder = workdir()
        with open("/dev/zero", "rb") as zeros:
            station = Station("zeros", "tcp-listen:127.0.0.1:%d" % free_port(), folder,
                              stdin=zeros)
            self.addCleanup(station.kill)
            station.expect(r"^status 10 200 A SINCRONIZAR", timeout=10)
            station.process.terminate()
            self.assertEqual(station.finish(), 0)


class RefusedStart(unittest.TestCase):
    def test_malformed_port_is_refused_with_status_one(self):
        folder = workdir()
        station = Station("bad", "tcp:localhost:notaport", folder)
        self.assertEqual(station.finish(), 1)
        with open(os.path.join(folder, "bad.stderr"), encoding="utf-8") as f:
            message = f.read()
        self.assertIn("SALVO_PORT=tcp:localhost:notaport", message)
        self.assertEqual(station.lines(), ["exit 1"])

    def test_each_refusal_quotes_the_value_once_and_keeps_what_stands_at_the_path(self):
        for case in REFUSALS:
            with self.subTest(case=case.name):
                if case.unprivileged_only and os.geteuid() == 0:
                    self.skipTest("root writes in any folder")
                folder = workdir()
                value, keep = case.make(folder)
                port = value if case.variable == "SALVO_PORT" else "tcp-listen:%d" % free_port()
                extra = {} if case.variable == "SALVO_PORT" else {case.variable: value}
                station = Station("bad", port, folder, extra)
                self.addCleanup(station.kill)
                before = keep and what_stands_at(keep)
                self.assertEqual(station.finish(timeout=10), 1)
                with open(os.path.join(folder, "bad.stderr"), encoding="utf-8") as f:
                    message = f.read()
                quoted = value if len(value) <= QUOTED_VALUE_CHARS else (
                    value[:QUOTED_VALUE_CHARS] + "...")
                shown = message[:300]  # a failure prints no more than a reader needs
                self.assertTrue(message.startswith("salvo: %s=%s: %s" % (
                    case.variable, quoted, case.fault)), shown)
                self.assertEqual(message.count("\n"), 1, shown)
                self.assertEqual(message.count(value[:QUOTED_VALUE_CHARS]), 1, shown)
                self.assertLess(len(message), 200, shown)
                if case.variable != "SALVO_TRANSCRIPT":
                    self.assertEqual(station.lines(), ["exit 1"])
                if keep:
                    self.assertEqual(what_stands_at(keep), before, "left as it was")

    def test_missing_device_is_refused(self):
        folder = workdir()
        station = Station("bad", os.path.join(folder, "no-such-tty"), folder)
        self.assertEqual(station.finish(), 1)
        with open(os.path.join(folder, "bad.stderr"), encoding="utf-8") as f:
            self.assertIn("no-such-tty", f.read())



def what_stands_at(path):
    """What is at path, not following a link, and what it holds or points at;
    a FIFO or a device is never opened."""
    info = os.lstat(path)
    if stat.S_ISLNK(info.st_mode):
        return ("link", os.readlink(path))
    if stat.S_ISREG(info.st_mode):
        with open(path, "rb") as f:
            return ("file", f.read())
    return (stat.S_IFMT(info.st_mode), info.st_rdev)


class Refusal:
    def __init__(self, name, variable, make, fault, unprivileged_only=False):
        self.name = name
        self.variable = variable
        self.make = make  # folder -> (value, path that must be left alone or None)
        self.fault = fault  # how the message goes on after the quoted value
        self.unprivileged_only = unprivileged_only


def fifo(folder):
    path = os.path.join(folder, "shot.png")
    os.mkfifo(path)
    return path, path


def link_to_a_file(folder):
    path, target = os.path.join(folder, "shot.png"), os.path.join(folder, "elsewhere")
    with open(target, "w") as f:
        f.write("keep")
    os.symlink(target, path)
    return path, path


def device_node(folder):
    # A node of its own, so that a faulty station could only spoil the copy.
    path = os.path.join(folder, "null")
    if os.geteuid() == 0:
        os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
    else:
        os.mkfifo(path)  # no devices without root; a FIFO stands in
    return path, path


def read_only_folder(folder):
    locked = os.path.join(folder, "locked")
    os.mkdir(locked, 0o500)
    return os.path.join(locked, "shot.png"), None


def in_folder(name):
    return lambda folder: (os.path.join(folder, name), None)


def made(value):
    return lambda folder: (value, None)


NOT_A_FILE = " stands there; a screenshot replaces only a regular file"
REFUSALS = [
    Refusal("screenshot_fifo", "SALVO_SCREENSHOT", fifo, "a FIFO" + NOT_A_FILE),
    Refusal("screenshot_link", "SALVO_SCREENSHOT", link_to_a_file, "a symbolic link" + NOT_A_FILE),
    Refusal("screenshot_device", "SALVO_SCREENSHOT", device_node,
            ("a device" if os.geteuid() == 0 else "a FIFO") + NOT_A_FILE),
    Refusal("screenshot_missing_folder", "SALVO_SCREENSHOT", in_folder("none/shot.png"),
            "cannot write in its folder: No such file or directory"),
    Refusal("screenshot_read_only_folder", "SALVO_SCREENSHOT", read_only_folder,
            "cannot write in its folder: Permission denied", unprivileged_only=True),
    Refusal("screenshot_long", "SALVO_SCREENSHOT", in_folder("s" * 5000),
            "cannot look at it: File name too long"),
    Refusal("transcript_long", "SALVO_TRANSCRIPT", in_folder("t" * 5000),
            "cannot look at it: File name too long"),
    Refusal("device_missing", "SALVO_PORT", in_folder("no-such-tty"),
            "cannot open: No such file or directory"),
    Refusal("device_long", "SALVO_PORT", in_folder("p" * 5000), "cannot open: File name too long"),
    Refusal("host_long", "SALVO_PORT", made("tcp:" + "h" * 5000 + ":4780"),
            "cannot resolve the host: "),
    Refusal("port_long", "SALVO_PORT", made("tcp:localhost:" + "9" * 5000),
            "the port must be a number from 1 to 65535"),
    Refusal("video_long", "SALVO_VIDEO", made("w" * 5000), "must be 'window' or 'headless'"),
]


def what_stands_in(folder):
    """Every entry below folder, as what_stands_at tells it."""
    found = {}
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(top, name)
            found[os.path.relpath(path, folder)] = what_stands_at(path)
    return found


# What a transcript path is made of, in a folder of its own: each returns
# the path for SALVO_TRANSCRIPT.
def new_file(paths):
    return os.path.join(paths, "out")


def old_file(paths):
    with open(os.path.join(paths, "out"), "w") as f:
        f.write("an old transcript\n")
    return os.path.join(paths, "out")


def link_to_an_old_file(paths):
    with open(os.path.join(paths, "elsewhere"), "w") as f:
        f.write("keep")
    os.symlink(os.path.join(paths, "elsewhere"), os.path.join(paths, "out"))
    return os.path.join(paths, "out")


def dangling_link(paths):
    os.symlink(os.path.join(paths, "nowhere"), os.path.join(paths, "out"))
    return os.path.join(paths, "out")


def folder_there(paths):
    os.mkdir(os.path.join(paths, "out"))
    return os.path.join(paths, "out")


TRANSCRIPT_NOT_A_FILE = " stands there; a transcript replaces only a regular file"
# (name, makes the path, how the refusal goes on after the quoted path or
# None when the transcript is taken, only without root)
TRANSCRIPT_PATHS = [
    ("new_file", new_file, None, False),
    ("old_file", old_file, None, False),
    ("link", link_to_an_old_file, "a symbolic link" + TRANSCRIPT_NOT_A_FILE, False),
    ("dangling_link", dangling_link, "a symbolic link" + TRANSCRIPT_NOT_A_FILE, False),
    # Opened to write, a FIFO that nobody reads would hold the start for good.
    ("fifo", lambda paths: fifo(paths)[0], "a FIFO" + TRANSCRIPT_NOT_A_FILE, False),
    ("device", lambda paths: device_node(paths)[0],
     ("a device" if os.geteuid() == 0 else "a FIFO") + TRANSCRIPT_NOT_A_FILE, False),
    ("folder", folder_there, "a directory" + TRANSCRIPT_NOT_A_FILE, False),
    ("missing_folder", lambda paths: os.path.join(paths, "none", "out"),
     "cannot write in its folder: No such file or directory", False),
    ("unwritable_folder", lambda paths: read_only_folder(paths)[0],
     "cannot write in its folder: Permission denied", True),
]


class TranscriptPaths(unittest.TestCase):
    def test_only_a_file_takes_the_transcript_and_nothing_else_is_touched(self):
        # The port is refused in every case, after the transcript: a path
        # that is taken still gets the exit line of the refused start.
        bad_port = "tcp:localhost:notaport"
        for name, make, fault, unprivileged_only in TRANSCRIPT_PATHS:
            with self.subTest(path=name):
                if unprivileged_only and os.geteuid() == 0:
                    self.skipTest("root writes in any folder")
                folder = workdir()
                paths = os.path.join(folder, "paths")
                os.mkdir(paths)
                path = make(paths)
                before = what_stands_in(paths)
                station = Station("bad", bad_port, folder, {"SALVO_TRANSCRIPT": path})
                self.addCleanup(station.kill)
                self.assertEqual(station.finish(timeout=10), 1)
                with open(os.path.join(folder, "bad.stderr"), encoding="utf-8") as f:
                    message = f.read()
                if fault is None:
                    before[os.path.relpath(path, paths)] = ("file", b"exit 1\n")
                self.assertEqual(what_stands_in(paths), before)
                if fault is None:
                    self.assertTrue(message.startswith("salvo: SALVO_PORT=" + bad_port), message)
                else:
                    self.assertEqual(message, "salvo: SALVO_TRANSCRIPT=%s: %s\n" % (path, fault))


class ScreenshotFaults(unittest.TestCase):
    def test_each_kind_is_told_once_and_nothing_but_a_file_is_replaced(self):
        folder = workdir()
        shots = os.path.join(folder, "shots")
        os.mkdir(shots)
        path = os.path.join(shots, "shot.png")
        listener = "tcp-listen:%d" % free_port()
        station = Station("alone", listener, folder, {"SALVO_SCREENSHOT": path})
        self.addCleanup(station.kill)
        station.expect("^" + SYNC_NOTICE.replace(".", r"\.") + "$")
        stderr = os.path.join(folder, "alone.stderr")

        def told():
            with open(stderr, encoding="utf-8") as f:
                return f.read().splitlines()

        def ask_until_told(count):
            """SIGUSR1 until the station has told `count` faults, then twice more."""
            deadline = time.monotonic() + 10
            while len(told()) < count and time.monotonic() < deadline:
                station.process.send_signal(signal.SIGUSR1)
                time.sleep(0.2)
            for _ in range(2):
                station.process.send_signal(signal.SIGUSR1)
                time.sleep(0.3)

        os.rmdir(shots)
        ask_until_told(1)
        os.mkdir(shots)
        os.mkfifo(path)
        ask_until_told(2)
        station.type(ESCAPE)
        station.expect(r"^status 10 300 Desistiu de jogar")
        station.type(ENTER)  # and the picture at the exit meets the FIFO once more
        self.assertEqual(station.finish(), 0)

        prefix = "salvo: SALVO_SCREENSHOT=%s: " % path
        self.assertEqual(told(), [
            prefix + "cannot write the picture beside it: No such file or directory",
            prefix + "cannot replace it: a FIFO stands there now",
        ])
        self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode))
        self.assertEqual(os.listdir(shots), ["shot.png"], "nothing left beside it")


if __name__ == "__main__":
    unittest.main()
