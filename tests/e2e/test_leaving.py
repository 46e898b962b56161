"""Every way out of a game: giving up in each phase, on either side, and a
partner that vanishes."""

import fcntl
import os
import select
import shutil
import signal
import termios
import threading
import time
import unittest

from station import ENTER, ESCAPE, FLEET, Game, Station, free_port, workdir
from xtest import XKeyboard, start_xvfb

GAVE_UP = r"^status 10 300 Desistiu de jogar\.\.\.Prima tecla ENTER\.$"
OTHER_GAVE_UP = r"^status 10 300 O outro jogador desistiu\.\.\.prima ENTER$"
LOST = r"^status 10 300 Ligação perdida com o outro computador\.\.\.prima ENTER$"


def at_placement(game):
    one, two = game.stations
    one.expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
    two.expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
    return one, two  # attacker, defender: both are still placing


def at_ready_wait(game):
    one, two = game.stations
    one.place_fleet(FLEET)
    one.expect(r"^status 10 300 Aguardar pelo adversario concluir a colocação$")
    two.expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
    return one, two


def at_first_shot(game):
    one, two = game.stations
    game.place_in_turn(one, two)
    return one, two


def mid_turn(game):
    one, two = game.stations
    game.place_in_turn(one, two)
    one.shoot((5, 5), 0)
    one.shoot((6, 5), 1)
    one.expect(r"^status 10 300 ENVIAR TIRO 2$")
    two.expect(r"^status 10 300 A RECEBER o TIRO 2$")
    one.prompt_shown = 2
    return one, two


PHASES = [
    ("placement", at_placement),
    ("ready_wait", at_ready_wait),
    ("first_shot", at_first_shot),
    ("mid_turn", mid_turn),
]


def in_each_phase_either_side(test, leave):
    """Runs leave(leaver, other) on a fresh game in every phase, with each
    side in turn as the one who leaves."""
    for phase, reach in PHASES:
        for leaver_is_attacker in (True, False):
            with test.subTest(phase=phase, attacker_leaves=leaver_is_attacker):
                attacker, defender = reach(Game(test))
                if leaver_is_attacker:
                    leave(attacker, defender)
                else:
                    leave(defender, attacker)


class GivingUp(unittest.TestCase):
    def test_each_phase_either_side(self):
        def leave(leaver, other):
            leaver.type(ESCAPE, pause=0.15)
            leaver.expect(GAVE_UP)
            other.expect(OTHER_GAVE_UP)
            other.type(b"dx")  # dropped: only Enter ends the final wait
            for station in (leaver, other):
                station.type(ENTER)
                self.assertEqual(station.finish(), 0)
                self.assertEqual(station.lines()[-1], "exit 0")

        in_each_phase_either_side(self, leave)


def end_input(station):
    station.process.stdin.close()


class InputEnds(unittest.TestCase):
    """The end of standard input is the player leaving, in every phase,
    also in those that only ask whether a key is waiting."""

    def test_alone_while_synchronising(self):
        folder = workdir()
        station = Station("alone", "tcp-listen:127.0.0.1:%d" % free_port(), folder)
        self.addCleanup(station.kill)
        station.expect(r"^status 10 200 A SINCRONIZAR")
        end_input(station)
        self.assertEqual(station.finish(timeout=10), 0)
        self.assertEqual(station.lines()[-1], "exit 0")

    def test_each_phase_either_side(self):
        def leave(leaver, other):
            time.sleep(0.15)
            end_input(leaver)
            self.assertEqual(leaver.finish(timeout=10), 0)
            self.assertEqual(leaver.lines()[-1], "exit 0")
            other.expect(OTHER_GAVE_UP)
            other.type(ENTER)
            self.assertEqual(other.finish(), 0)

        in_each_phase_either_side(self, leave)


class PartnerVanishes(unittest.TestCase):
    def test_killed_partner_ends_the_game_with_the_lost_link_text(self):
        for phase, reach in PHASES:
            with self.subTest(phase=phase):
                game = Game(self)
                attacker, defender = reach(game)
                defender.process.kill()
                attacker.expect(LOST)
                attacker.type(ENTER)
                self.assertEqual(attacker.finish(), 0)
                self.assertEqual(attacker.lines()[-1], "exit 0")

    def test_pty_pair_that_goes_away(self):
        # A partner that dies behind a serial cable cannot be told from a
        # silent line; the device itself going away can.
        game = Game(self, kind="pty")
        attacker, defender = at_first_shot(game)
        game.cable.close()
        for station in (attacker, defender):
            station.expect(LOST, timeout=30)
            station.type(ENTER)
            self.assertEqual(station.finish(), 0)



SYNCHRONISING = r"^status 10 200 A SINCRONIZAR OS COMPUTADORES"


def give_up(station):
    station.type(ESCAPE)
    station.expect(GAVE_UP)
    station.type(ENTER)


def signalled(number):
    return lambda station: station.process.send_signal(number)


# (name, extra settings, reaches the game, how the station is ended, exit status)
DEVICE_WAYS_OUT = [
    ("escape_then_enter", {}, True, give_up, 0),
    ("sigterm", {}, True, signalled(signal.SIGTERM), 0),
    ("sigint", {}, True, signalled(signal.SIGINT), 0),
    ("sighup", {}, True, signalled(signal.SIGHUP), 0),
    # The port is open by the time the window is refused.
    ("window_refused", {"SALVO_VIDEO": "window", "SDL_VIDEODRIVER": "no-such-driver"}, False,
     None, 1),
]


class CookedPty:
    """A pty whose slave has line editing, echo and 9600 baud, the way a
    terminal left to someone else would; the master is read so that what
    the station sends never backs up."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        cooked = termios.tcgetattr(self.slave)
        cooked[0] |= termios.ICRNL | termios.IXON
        cooked[3] |= termios.ICANON | termios.ECHO
        cooked[4] = cooked[5] = termios.B9600
        termios.tcsetattr(self.slave, termios.TCSANOW, cooked)
        self.path = os.ttyname(self.slave)
        self.stop = threading.Event()
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()

    def _drain(self):
        while not self.stop.is_set():
            if select.select([self.master], [], [], 0.05)[0]:
                try:
                    os.read(self.master, 4096)
                except OSError:
                    return

    def settings(self):
        return termios.tcgetattr(self.slave)

    def close(self):
        self.stop.set()
        self.reader.join()
        os.close(self.master)
        os.close(self.slave)


class SerialDeviceGivenBack(unittest.TestCase):
    def test_every_way_out_restores_the_device_settings(self):
        for name, extra, reaches_game, leave, status in DEVICE_WAYS_OUT:
            with self.subTest(way_out=name):
                pty = CookedPty()
                self.addCleanup(pty.close)
                found = pty.settings()
                station = Station("serial", pty.path, workdir(), extra)
                self.addCleanup(station.kill)
                if reaches_game:
                    station.expect(SYNCHRONISING)
                    self.assertEqual(pty.settings()[3] & termios.ICANON, 0, "raw while in use")
                    leave(station)
                self.assertEqual(station.finish(), status)
                self.assertEqual(station.lines()[-1], "exit %d" % status)
                self.assertEqual(pty.settings(), found)


class PipeInput:
    """Standard input from a pipe whose two ends the test holds: it types
    on one and reads the status flags of the other, which the station
    shares (they belong to the open file, not to a descriptor)."""

    kind = "pipe"

    def __init__(self):
        self.read_end, self.write_end = os.pipe()
        self.stdin = self.read_end

    def type(self, keys):
        os.write(self.write_end, keys)

    def end(self):
        os.close(self.write_end)
        self.write_end = None

    def state(self):
        return fcntl.fcntl(self.read_end, fcntl.F_GETFL)

    def non_blocking(self):
        return bool(self.state() & os.O_NONBLOCK)

    def close(self):
        for fd in (self.read_end, self.write_end):
            if fd is not None:
                os.close(fd)


class TerminalInput(CookedPty):
    """Standard input from a terminal left cooked, typed on through its
    master; its status flags and its settings must both come back."""

    kind = "pty"

    def __init__(self):
        super().__init__()
        self.stdin = self.slave

    def type(self, keys):
        os.write(self.master, keys)

    def state(self):
        return (fcntl.fcntl(self.slave, fcntl.F_GETFL), self.settings())

    def non_blocking(self):
        return bool(fcntl.fcntl(self.slave, fcntl.F_GETFL) & os.O_NONBLOCK)


def give_up_typing(station, keys):
    keys.type(ESCAPE)
    station.expect(GAVE_UP)
    keys.type(ENTER)


def signalled_while_typing(number):
    return lambda station, keys: station.process.send_signal(number)


def input_ended(station, keys):
    keys.end()


# (name, kinds of input, extra settings, reaches the game, how the station
# is ended, exit status)
STDIN_WAYS_OUT = [
    ("escape_then_enter", (PipeInput, TerminalInput), {}, True, give_up_typing, 0),
    ("sigterm", (PipeInput, TerminalInput), {}, True, signalled_while_typing(signal.SIGTERM), 0),
    ("sigint", (PipeInput, TerminalInput), {}, True, signalled_while_typing(signal.SIGINT), 0),
    ("sighup", (PipeInput, TerminalInput), {}, True, signalled_while_typing(signal.SIGHUP), 0),
    ("input_ends", (PipeInput,), {}, True, input_ended, 0),
    # A folder where the screenshot would go.
    ("refused_start", (PipeInput, TerminalInput), {"SALVO_SCREENSHOT": "/"}, False, None, 1),
]


class StandardInputGivenBack(unittest.TestCase):
    """Whatever reads standard input after a headless station (the shell,
    the next command of a pipeline) finds it as it was before."""

    def test_every_way_out_leaves_standard_input_as_found(self):
        for name, kinds, extra, reaches_game, leave, status in STDIN_WAYS_OUT:
            for kind in kinds:
                with self.subTest(way_out=name, input=kind.kind):
                    keys = kind()
                    self.addCleanup(keys.close)
                    found = keys.state()
                    station = Station("keys", "tcp-listen:127.0.0.1:%d" % free_port(), workdir(),
                                      extra, stdin=keys.stdin)
                    self.addCleanup(station.kill)
                    if reaches_game:
                        station.expect(SYNCHRONISING)
                        self.assertFalse(keys.non_blocking(), "never non-blocking, even in use")
                        leave(station, keys)
                    self.assertEqual(station.finish(timeout=10), status)
                    self.assertEqual(station.lines()[-1], "exit %d" % status)
                    self.assertEqual(keys.state(), found)


def press_until(station, keys, key, pattern, tries=10):
    """Presses a key in the window until the transcript shows pattern: the
    window takes keys only once it is on the display."""
    for _ in range(tries):
        keys.press(key)
        keys.sync()
        try:
            return station.expect(pattern, timeout=1)
        except AssertionError:
            continue
    raise AssertionError("%s never brought %r" % (key, pattern))


def give_up_in_the_window(station, display):
    keys = XKeyboard(display)
    try:
        press_until(station, keys, "Escape", GAVE_UP)
        keys.press("Return")
        keys.sync()
    finally:
        keys.close()


def signalled_window(number):
    return lambda station, display: station.process.send_signal(number)


WINDOW_WAYS_OUT = [
    ("escape_then_enter", give_up_in_the_window),
    ("sigterm", signalled_window(signal.SIGTERM)),
    ("sigint", signalled_window(signal.SIGINT)),
]


@unittest.skipUnless(shutil.which("Xvfb"), "needs Xvfb")
class WindowStationWaysOut(unittest.TestCase):
    """A window station on a network line ends with the status it means,
    under the sanitizers too: what the window's libraries keep until the
    end must not turn a good exit into a leak report."""

    def test_every_way_out_ends_with_status_zero(self):
        display = ":%d" % (250 + os.getpid() % 100)
        xvfb = start_xvfb(display, 1024, 768)
        self.addCleanup(xvfb.wait)
        self.addCleanup(xvfb.terminate)
        for name, leave in WINDOW_WAYS_OUT:
            with self.subTest(way_out=name):
                folder = workdir()
                station = Station("window", "tcp-listen:127.0.0.1:%d" % free_port(), folder, {
                    "SALVO_VIDEO": "window", "DISPLAY": display, "SDL_AUDIODRIVER": "dummy"})
                self.addCleanup(station.kill)
                station.expect(SYNCHRONISING)
                leave(station, display)
                status = station.finish(timeout=30)
                with open(os.path.join(folder, "window.stderr"), encoding="utf-8") as f:
                    told = f.read()
                self.assertEqual(status, 0, told[-2000:])
                self.assertEqual(station.lines()[-1], "exit 0")


if __name__ == "__main__":
    unittest.main()
