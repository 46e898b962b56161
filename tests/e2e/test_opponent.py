"""A station that plays against the computer starts the computer's station
itself, on the other end of a socket pair; that second station never
outlives the first, however the first one ends."""

import ctypes
import os
import signal
import subprocess
import time
import unittest

from station import ENTER, ESCAPE, Station, workdir

BEGIN = r"^log 3 <CPU> LET THE GAME BEGIN$"
FIRST_SEGMENT = r"^status 50 300 POSICIONE O CANO <1> de 25\.$"
GAVE_UP = r"^status 10 300 Desistiu de jogar\.\.\.Prima tecla ENTER\.$"
LOST = r"^status 10 300 Ligação perdida com o outro computador\.\.\.prima ENTER$"
# How long the computer station may take to go once the first has gone.
GONE_WITHIN_S = 1.0
PR_SET_CHILD_SUBREAPER = 36


def children_of(pid):
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        return [int(number) for number in f.read().split()]


def the_computer_station(station, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        children = children_of(station.process.pid)
        if children:
            return children
        time.sleep(0.01)
    raise AssertionError("%s started no computer station" % station.name)


def running(pid):
    """Whether pid is a process that still runs: not gone, not a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return False
    return state not in ("Z", "X")


def reap(pid):
    """An orphan comes to this test (a subreaper), which must not keep it
    as a zombie."""
    try:
        os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        pass


def gone_within(pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        reap(pid)
        if not running(pid):
            return True
        time.sleep(0.01)
    return not running(pid)


def environment_of(pid):
    with open("/proc/%d/environ" % pid, "rb") as f:
        entries = [entry.decode() for entry in f.read().split(b"\0") if entry]
    return dict(entry.split("=", 1) for entry in entries)


def open_files_of(pid):
    folder = "/proc/%d/fd" % pid
    return {int(fd): os.readlink(os.path.join(folder, fd)) for fd in os.listdir(folder)}


def leave(test, station):
    station.expect(FIRST_SEGMENT)
    station.type(ESCAPE)
    station.expect(GAVE_UP)
    station.type(ENTER)
    test.assertEqual(station.finish(), 0)
    test.assertEqual(station.lines()[-1], "exit 0")


def kill(test, station):
    station.process.send_signal(signal.SIGKILL)
    test.assertEqual(station.process.wait(timeout=10), -signal.SIGKILL)


class OpponentCase:
    def __init__(self, name, port, extra_env, expected, ending):
        self.name = name
        self.port = port
        self.extra_env = extra_env
        self.expected = expected  # every SALVO_ variable of the computer station
        self.ending = ending  # how the first station goes


HEADLESS_ON_THE_PAIR = {"SALVO_VIDEO": "headless", "SALVO_PORT": "inherited:3"}
CASES = [
    OpponentCase("strongest_by_default_leaves", "computer", {},
                 dict(HEADLESS_ON_THE_PAIR, SALVO_PLAYER="computer:3"), leave),
    OpponentCase("strongest_by_default_killed", "computer", {},
                 dict(HEADLESS_ON_THE_PAIR, SALVO_PLAYER="computer:3"), kill),
    OpponentCase("weakest_at_our_pace_and_seed_leaves", "computer:1",
                 {"SALVO_PACE": "0", "SALVO_SEED": "18446744073709551615",
                  "SALVO_PLAYER": "person"},
                 dict(HEADLESS_ON_THE_PAIR, SALVO_PLAYER="computer:1", SALVO_PACE="0",
                      SALVO_SEED="18446744073709551615"), leave),
    OpponentCase("middle_at_our_pace_killed", "computer:2", {"SALVO_PACE": "0050"},
                 dict(HEADLESS_ON_THE_PAIR, SALVO_PLAYER="computer:2", SALVO_PACE="50"), kill),
]


class ComputerStation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "cannot become a subreaper")

    @classmethod
    def tearDownClass(cls):
        ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)

    def start(self, name, port, extra_env=None):
        folder = workdir()
        # A setting the game does not know is still the first station's own.
        extra_env = dict(extra_env or {}, SALVO_ONLY_FOR_THE_FIRST="1")
        station = Station(name, port, folder, extra_env)
        self.addCleanup(station.kill)
        station.expect(BEGIN)
        children = the_computer_station(station)
        self.assertEqual(len(children), 1, children)
        child = children[0]
        self.addCleanup(kill_if_running, child)
        return station, child

    def test_plays_against_a_computer_station_it_started_and_outlives(self):
        for case in CASES:
            with self.subTest(case=case.name):
                station, child = self.start("one", case.port, case.extra_env)
                self.assertTrue(running(child))
                environment = environment_of(child)
                salvo = {k: v for k, v in environment.items() if k.startswith("SALVO_")}
                self.assertEqual(salvo, case.expected)
                self.assertEqual(environment.get("PATH"), os.environ.get("PATH"))
                files = open_files_of(child)
                for path in (station.transcript, station.screenshot):
                    self.assertNotIn(path, files.values())
                self.assertEqual(files[0], "/dev/null")
                self.assertEqual(files[1], "/dev/null")
                self.assertTrue(files[3].startswith("socket:"), files)

                case.ending(self, station)
                self.assertTrue(gone_within(child, GONE_WITHIN_S),
                                "the computer station outlived the first")

    def test_a_computer_station_that_dies_is_a_lost_link(self):
        station, child = self.start("one", "computer")
        station.expect(FIRST_SEGMENT)
        os.kill(child, signal.SIGKILL)
        station.expect(LOST, timeout=10)
        deadline = time.monotonic() + GONE_WITHIN_S
        while os.path.exists("/proc/%d" % child) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertFalse(os.path.exists("/proc/%d" % child),
                         "the first station keeps no zombie of the computer station")
        station.type(ENTER)
        self.assertEqual(station.finish(), 0)


def kill_if_running(pid):
    if running(pid):
        os.kill(pid, signal.SIGKILL)
    reap(pid)


class Refusal:
    def __init__(self, name, port, stdin, fault):
        self.name = name
        self.port = port
        self.stdin = stdin  # folder -> what stands on the station's standard input
        self.fault = fault


def a_pipe(folder):
    return subprocess.PIPE


def a_file(folder):
    path = os.path.join(folder, "keys")
    with open(path, "wb") as f:
        f.write(b"\r")
    return open(path, "rb")


NOT_A_SOCKET = "not a stream socket; only a station sets this, for the computer station it starts"
REFUSALS = [
    Refusal("pipe", "inherited:0", a_pipe, NOT_A_SOCKET),
    Refusal("regular_file", "inherited:0", a_file, NOT_A_SOCKET),
    Refusal("standard_error", "inherited:2", a_pipe, NOT_A_SOCKET),
    Refusal("not_open", "inherited:999", a_pipe, "no such descriptor: Bad file descriptor"),
    Refusal("not_a_number", "inherited:stdin", a_pipe,
            "expected inherited:FD, FD the number of an open socket"),
    Refusal("level_too_high", "computer:4", a_pipe, "the computer's level must be 1, 2 or 3"),
]


class InheritedLine(unittest.TestCase):
    def test_anything_but_a_socket_is_refused(self):
        for case in REFUSALS:
            with self.subTest(case=case.name):
                folder = workdir()
                stdin = case.stdin(folder)
                station = Station("bad", case.port, folder, stdin=stdin)
                self.addCleanup(station.kill)
                if hasattr(stdin, "close"):
                    stdin.close()
                self.assertEqual(station.finish(timeout=10), 1)
                with open(os.path.join(folder, "bad.stderr"), encoding="utf-8") as f:
                    message = f.read()
                self.assertEqual(message, "salvo: SALVO_PORT=%s: %s\n" % (case.port, case.fault))
                self.assertEqual(station.lines(), ["exit 1"])


if __name__ == "__main__":
    unittest.main()
