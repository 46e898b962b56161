"""Drives salvo stations as a player would: starts headless processes,
types keys on their standard input, and follows their transcripts to know
when a prompt is waiting."""

import atexit
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time

SALVO = os.environ.get("SALVO_BINARY", "build/salvo")

# What chooses the language of the texts, as gettext reads it.
LOCALE_NAMES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")

ENTER = b"\r"
ESCAPE = b"\x1b"
UP, DOWN, LEFT, RIGHT = b"\x00H", b"\x00P", b"\x00K", b"\x00M"

# A valid fleet: one ship of five, one of four, two of three, three of
# two and four of one.
FLEET = [
    "SSSSS.SSSS",
    "..........",
    "SSS.SSS.SS",
    "..........",
    "SS.SS.S.S.",
    "..........",
    "S.S.......",
    "..........",
    "..........",
    "..........",
]


def ship_cells(rows):
    """(x, y) of every segment, row by row."""
    return [(x, y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == "S"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Station:
    def __init__(self, name, port, workdir, extra_env=None, stdin=subprocess.PIPE, arguments=(),
                 new_session=False):
        self.name = name
        self.transcript = os.path.join(workdir, name + ".txt")
        self.screenshot = os.path.join(workdir, name + ".png")
        # The game's own texts unless a test asks for a language.
        env = {key: value for key, value in os.environ.items() if key not in LOCALE_NAMES}
        # The user's own folders stay untouched: a person's station keeps its
        # record of games under XDG_STATE_HOME.
        env.update({"HOME": workdir, "XDG_STATE_HOME": os.path.join(workdir, "state")})
        env.update({
            "SALVO_VIDEO": "headless",
            "SALVO_PORT": port,
            "SALVO_TRANSCRIPT": self.transcript,
            "SALVO_SCREENSHOT": self.screenshot,
        })
        env.update(extra_env or {})
        self.stderr = open(os.path.join(workdir, name + ".stderr"), "wb")
        self.process = subprocess.Popen([SALVO, *arguments], stdin=stdin, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr, env=env,
                                        start_new_session=new_session)
        self.seen = 0  # transcript lines already matched
        self.cursors = {"own": (0, 0), "target": (0, 0)}
        self.prompt_shown = None  # a shooting prompt already seen

    # --- the transcript -------------------------------------------------
    def lines(self):
        """The transcript's finished lines. The last may still be on its way
        (a write that crosses a page of the file shows in two steps): read
        in part, it would pass for a whole line, or end in half a character."""
        try:
            with open(self.transcript, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return []
        return data[:data.rfind(b"\n") + 1].decode("utf-8").splitlines()

    def expect(self, pattern, timeout=30):
        """Waits for a transcript line (after the last one matched) that
        matches the regular expression; returns it."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            lines = self.lines()
            for index in range(self.seen, len(lines)):
                if regex.search(lines[index]):
                    self.seen = index + 1
                    return lines[index]
            if self.process.poll() is not None and not self._more_lines(lines):
                break
            time.sleep(0.01)
        raise AssertionError("%s: no line matching %r; transcript tail:\n%s"
                             % (self.name, pattern, "\n".join(self.lines()[-15:])))

    def _more_lines(self, lines):
        return len(self.lines()) > len(lines)

    def eventually_has(self, pattern, timeout=30):
        """Waits for a line anywhere in the transcript, without moving on."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.has(pattern):
                return
            time.sleep(0.01)
        raise AssertionError("%s: never had %r; transcript tail:\n%s"
                             % (self.name, pattern, "\n".join(self.lines()[-15:])))

    def has(self, pattern):
        regex = re.compile(pattern)
        return any(regex.search(line) for line in self.lines())

    # --- keys -------------------------------------------------------------
    def type(self, keys, pause=0.0):
        if pause:
            time.sleep(pause)
        self.process.stdin.write(keys)
        self.process.stdin.flush()

    def move(self, board, target):
        """Steers the cursor of one board to (x, y) with the arrows."""
        x, y = self.cursors[board]
        tx, ty = target
        keys = (RIGHT if tx > x else LEFT) * abs(tx - x) + (DOWN if ty > y else UP) * abs(ty - y)
        self.cursors[board] = target
        return keys

    def place_fleet(self, rows=FLEET):
        cells = ship_cells(rows)
        for number, cell in enumerate(cells, start=1):
            self.expect(r"^status 50 300 POSICIONE O CANO <%d> de 25\.$" % number)
            self.type(self.move("own", cell) + ENTER)

    def shoot(self, cell, shot_number, report=None):
        """Fires at (x, y) once the shooting prompt for shot_number shows.
        After a hit, waits for the report before anything else moves the
        cursor: a sinking marks the water around the cursor's cell."""
        if self.prompt_shown != shot_number:
            self.expect(r"^status 10 300 ENVIAR TIRO %d$" % shot_number)
        self.prompt_shown = None
        self.type(self.move("target", cell) + ENTER, pause=0.25)
        if report:
            if shot_number < 2:
                self.expect(r"^status 10 300 ENVIAR TIRO %d$" % (shot_number + 1))
                self.prompt_shown = shot_number + 1
            self.expect(report)

    def chat(self, prompt, text):
        """Types a chat line at the prompt (a regular expression) and waits
        for it to be logged; the prompt then shows again."""
        self.expect(prompt)
        self.type(b"d" + text + ENTER, pause=0.25)
        self.expect(r"^log 14 <ME> " + text.decode())

    # --- the end ----------------------------------------------------------
    def finish(self, timeout=30):
        try:
            status = self.process.wait(timeout=timeout)
        finally:
            self.kill()
        return status

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.process.stdin and not self.process.stdin.closed:
            try:
                self.process.stdin.close()
            except BrokenPipeError:
                pass
        self.stderr.close()

    def take_screenshot(self, timeout=5):
        before = os.stat(self.screenshot).st_mtime_ns if os.path.exists(self.screenshot) else 0
        self.process.send_signal(signal.SIGUSR1)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.screenshot) and os.stat(self.screenshot).st_mtime_ns != before:
                return self.screenshot
            time.sleep(0.01)
        raise AssertionError("%s: no screenshot" % self.name)


class Cable:
    """Two ends for two stations: loopback TCP, or a pty pair made by socat."""

    def __init__(self, kind, workdir):
        self.kind = kind
        self.socat = None
        if kind == "tcp":
            port = free_port()
            self.ends = ("tcp-listen:127.0.0.1:%d" % port, "tcp:127.0.0.1:%d" % port)
        elif kind == "pty":
            a = os.path.join(workdir, "pty-a")
            b = os.path.join(workdir, "pty-b")
            self.socat = subprocess.Popen(
                ["socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 10
            while not (os.path.exists(a) and os.path.exists(b)):
                if time.monotonic() > deadline:
                    raise AssertionError("socat made no pty pair")
                time.sleep(0.01)
            self.ends = (a, b)
        else:
            raise ValueError(kind)

    def close(self):
        if self.socat and self.socat.poll() is None:
            self.socat.terminate()
            self.socat.wait()


def workdir():
    """A folder of the run's own, removed when the test process ends (kept,
    with its transcripts and screenshots, when SALVO_KEEP_WORKDIRS is set)."""
    folder = tempfile.mkdtemp(prefix="salvo-e2e-")
    if not os.environ.get("SALVO_KEEP_WORKDIRS"):
        atexit.register(shutil.rmtree, folder, ignore_errors=True)
    return folder


def read_png_indices(path):
    """The colour numbers of a screenshot (8-bit indexed PNG), row by row."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    rows, prev, stride = [], bytearray(width), width + 1
    for y in range(height):
        filt, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for i in range(width):
            left = line[i - 1] if i else 0
            up, upleft = prev[i], (prev[i - 1] if i else 0)
            if filt == 1:
                line[i] = (line[i] + left) & 0xFF
            elif filt == 2:
                line[i] = (line[i] + up) & 0xFF
            elif filt == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif filt == 4:
                p = left + up - upleft
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else upleft)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        prev = line
    return rows


def keys_for_fleet(rows=FLEET):
    """Every key of a whole placement, typed without waiting for prompts."""
    scratch = Station.__new__(Station)
    scratch.cursors = {"own": (0, 0), "target": (0, 0)}
    return b"".join(Station.move(scratch, "own", cell) + ENTER for cell in ship_cells(rows))


class Game:
    """Two stations on one cable, found each other and at the game screen."""

    def __init__(self, test, kind="tcp", ends=None):
        self.folder = workdir()
        self.cable = None
        if ends is None:
            self.cable = Cable(kind, self.folder)
            test.addCleanup(self.cable.close)
            ends = self.cable.ends
        self.stations = [Station(name, end, self.folder) for name, end in zip(("one", "two"), ends)]
        for station in self.stations:
            test.addCleanup(station.kill)
        for station in self.stations:
            station.expect(r"^log 3 <CPU> LET THE GAME BEGIN$")

    def place_in_turn(self, first, second):
        """`first` finishes placing while `second` has not begun."""
        first.place_fleet(FLEET)
        first.expect(r"^status 10 300 Aguardar pelo adversario concluir a colocação$")
        second.eventually_has(r"^log 15 <CPU> O outro jogador está preparado!!!$")
        second.place_fleet(list(reversed(FLEET)))
        second.expect(r"^status 10 300 A RECEBER o TIRO 0$")
        first.expect(r"^status 10 300 ENVIAR TIRO 0$")
        first.prompt_shown = 0


def first_turn_prompt(station):
    """Which half-turn a station began with: 'shoot' or 'receive'."""
    for line in station.lines():
        if line == "status 10 300 ENVIAR TIRO 0":
            return "shoot"
        if line == "status 10 300 A RECEBER o TIRO 0":
            return "receive"
    return None
