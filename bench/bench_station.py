"""A station for the benchmarks: tests/e2e/station.py's Station, but its
transcript is followed closely (every millisecond, reading only what is
new), the script's pauses before typing are added up, its CPU time and
peak resident size are read from /proc, and a window station gets its keys
through the X server."""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import station  # noqa: E402
from xtest import XKeyboard  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
POLL_S = 0.001


class BenchStation(station.Station):
    def __init__(self, name, port, folder, binary, display=None):
        # No screenshot: a plain run has none, and writing one at exit is
        # not part of any figure.
        env = {"SALVO_PROBE_OUT": os.path.join(folder, name + ".probe"), "SALVO_SCREENSHOT": ""}
        if display:
            # An empty SALVO_VIDEO counts as unset: the window.
            env.update({"SALVO_VIDEO": "", "DISPLAY": display, "SDL_AUDIODRIVER": "dummy"})
        self.probe_out = env["SALVO_PROBE_OUT"]
        self._cache = []
        self._offset = 0
        self._partial = b""
        self.paused = 0.0
        self.keys = None
        saved = station.SALVO
        station.SALVO = binary
        try:
            super().__init__(name, port, folder, env)
        finally:
            station.SALVO = saved
        if display:
            self.keys = XKeyboard(display)

    # --- the transcript, read as it grows ----------------------------------
    def lines(self):
        try:
            with open(self.transcript, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return self._cache
        if data:
            self._offset += len(data)
            parts = (self._partial + data).split(b"\n")
            self._partial = parts.pop()
            self._cache.extend(part.decode("utf-8", "replace") for part in parts)
        return self._cache

    def expect(self, pattern, timeout=30):
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            lines = self.lines()
            for index in range(self.seen, len(lines)):
                if regex.search(lines[index]):
                    self.seen = index + 1
                    return lines[index]
            ended = self.process.poll() is not None
            if (ended and len(self.lines()) == len(lines)) or time.monotonic() > deadline:
                break
            time.sleep(POLL_S)
        raise AssertionError("%s: no line matching %r; transcript tail:\n%s"
                             % (self.name, pattern, "\n".join(self.lines()[-15:])))

    def eventually_has(self, pattern, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.has(pattern):
                return
            time.sleep(POLL_S)
        raise AssertionError("%s: never had %r" % (self.name, pattern))

    # --- keys ----------------------------------------------------------------
    def type(self, keys, pause=0.0):
        if pause:
            time.sleep(pause)
            self.paused += pause
        if self.keys:
            self.keys.type(keys)
        else:
            self.process.stdin.write(keys)
            self.process.stdin.flush()

    def kill(self):
        super().kill()
        if self.keys:
            self.keys.close()
            self.keys = None

    # --- what the operating system says ----------------------------------
    def cpu_seconds(self):
        """User and system time of the whole process (every thread)."""
        with open("/proc/%d/stat" % self.process.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS

    def peak_rss_kb(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None


def read_probe(path):
    """What salvo_probe wrote at exit."""
    record = {"presents": [], "paints": [], "shots": [], "bytes_out": 0, "bytes_in": 0,
              "writes": 0, "heap_allocations": None}
    with open(path) as f:
        for line in f:
            kind, *values = line.split()
            numbers = [int(v) for v in values]
            if kind == "bytes":
                record["bytes_out"], record["bytes_in"], record["writes"] = numbers
            elif kind == "heap":
                record["heap_allocations"], record["heap_bytes"] = numbers
            elif kind == "present":
                record["presents"].append(numbers[0])
            elif kind == "paint":
                record["paints"].append(numbers)
            elif kind == "shot":
                enter, sent, answer, value = numbers
                record["shots"].append({"enter": enter, "sent": sent, "answer": answer,
                                        "value": value})
    return record
