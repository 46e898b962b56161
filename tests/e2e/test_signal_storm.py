"""Termination signals that land while a computer player is choosing its
shot: every station still leaves by the game's own way out, status 0, with
nothing on standard error (a sanitizer build reports there whatever went
wrong in the exit).

SALVO_STORM_SEED repeats a run's moments; SALVO_STORM_ROUNDS plays more
rounds of games than ./test does, for a longer hunt."""

import os
import random
import signal
import subprocess
import time
import unittest

from station import Cable, Station, workdir
from test_opponent import children_of, gone_within

PROMPT = b"status 10 300 ENVIAR TIRO "
SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
# Games at a time: they spend most of their time in the game's own pauses.
GAMES_AT_ONCE = 6
ROUNDS = 4
# A station shows some fifty shooting prompts in a game between two
# strongest computers; the signal comes at one of the first forty.
LATEST_PROMPT = 40
# After the prompt: the strongest player's choice takes a few milliseconds,
# up to tens of them under the sanitizers.
LATEST_DELAY_S = 0.03
# A game between two strongest computers lasts some ten seconds.
GAME_TIMEOUT_S = 60
# Leaving takes the station well under a second, its partner (the other
# station, or the computer station) a little longer.
EXIT_TIMEOUT_S = 10


def computer_env(folder, seed):
    return {"SALVO_PLAYER": "computer:3", "SALVO_PACE": "0", "SALVO_SEED": str(seed),
            "HOME": folder, "XDG_CONFIG_HOME": folder, "XDG_DATA_HOME": folder,
            "XDG_STATE_HOME": folder, "XDG_CACHE_HOME": folder}


class PromptCounter:
    """Counts a station's shooting prompts as its transcript grows, reading
    only what was added since the last look."""

    def __init__(self, station):
        self.station = station
        self.offset = 0
        self.count = 0

    def look(self):
        try:
            with open(self.station.transcript, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return self.count
        whole = data[:data.rfind(b"\n") + 1]
        self.offset += len(whole)
        self.count += sum(1 for line in whole.splitlines() if line.startswith(PROMPT))
        return self.count


class StormGame:
    """Strongest computers at both ends, and a signal due a moment after one
    of the shooting prompts shows, to the station that is choosing its
    shot."""

    def __init__(self, test, number, rng):
        self.folder = workdir()
        self.number = number
        self.signal = rng.choice(SIGNALS)
        self.at_prompt = rng.randint(1, LATEST_PROMPT)
        self.delay_s = rng.uniform(0, LATEST_DELAY_S)
        self.stations = self.start(test, rng.randrange(1 << 32))
        self.counters = [PromptCounter(station) for station in self.stations]
        self.due = None  # (station, when)
        self.sent = False
        self.deadline = time.monotonic() + GAME_TIMEOUT_S

    def describe(self):
        return "game %d (%s, %s %.0f ms after prompt %d)" % (
            self.number, type(self).__name__, signal.Signals(self.signal).name,
            self.delay_s * 1000, self.at_prompt)

    def poll(self, now):
        """Sends the signal when it is due; whether the game is over, or
        past waiting for."""
        if self.due is None:
            for counter in self.counters:
                if counter.look() >= self.at_prompt:
                    self.due = (counter.station, now + self.delay_s)
                    break
        elif not self.sent and now >= self.due[1]:
            self.send(self.due[0])
            self.sent = True
            self.deadline = now + EXIT_TIMEOUT_S
        over = all(station.process.poll() is not None for station in self.stations)
        return over or now >= self.deadline

    def faults(self):
        """What went wrong in the game's exit, as texts."""
        found = []
        for station in self.stations:
            status = station.process.poll()
            if status is None:
                found.append("%s: still running" % station.name)
            elif status != 0:
                found.append("%s: status %s" % (station.name, status))
            elif station.lines()[-1:] != ["exit 0"]:
                found.append("%s: transcript ends %r" % (station.name, station.lines()[-1:]))
        found += self.helpers_gone()
        for station in self.stations:
            station.kill()
            with open(os.path.join(self.folder, station.name + ".stderr"), "rb") as f:
                text = f.read().decode(errors="replace")
            if text:
                found.append("%s wrote on standard error:\n%s" % (station.name, text[:3000]))
        return ["%s: %s" % (self.describe(), fault) for fault in found]

    def helpers_gone(self):
        return []


class OverTcp(StormGame):
    """The other station hears that the player left and ends at its
    computer's Enter."""

    def start(self, test, seed):
        cable = Cable("tcp", self.folder)
        test.addCleanup(cable.close)
        stations = [Station(name, end, self.folder, computer_env(self.folder, seed + index),
                            stdin=subprocess.DEVNULL)
                    for index, (name, end) in enumerate(zip(("one", "two"), cable.ends))]
        for station in stations:
            test.addCleanup(station.kill)
        return stations

    def send(self, station):
        station.process.send_signal(self.signal)  # one that has ended does not mind


class AgainstItsOwnComputerStation(StormGame):
    """A terminal's signal reaches the whole process group: the station and
    the computer station it started, each with a computer at its keyboard;
    they shoot in turn, so one of them is choosing more often than not."""

    def start(self, test, seed):
        station = Station("one", "computer:3", self.folder, computer_env(self.folder, seed),
                          stdin=subprocess.DEVNULL, new_session=True)
        test.addCleanup(self.kill_group, station)
        test.addCleanup(station.kill)
        self.at_prompt = (self.at_prompt + 1) // 2  # only this station's prompts are seen
        self.child = None
        return [station]

    def poll(self, now):
        if self.child is None and self.stations[0].process.poll() is None:
            try:
                children = children_of(self.stations[0].process.pid)
            except FileNotFoundError:  # it has just ended
                children = []
            self.child = children[0] if children else None
        return super().poll(now)

    def send(self, station):
        try:
            os.killpg(station.process.pid, self.signal)
        except ProcessLookupError:
            pass

    def helpers_gone(self):
        # The computer station writes to the same standard error.
        if self.child is None or gone_within(self.child, EXIT_TIMEOUT_S):
            return []
        return ["the computer station outlived it"]

    @staticmethod
    def kill_group(station):
        try:
            os.killpg(station.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


KINDS = (OverTcp, AgainstItsOwnComputerStation)


class SignalWhileChoosing(unittest.TestCase):
    def test_every_station_leaves_by_the_games_way_out(self):
        seed = int(os.environ.get("SALVO_STORM_SEED", time.time_ns()))
        rng = random.Random(seed)
        print("\nstorm seed %d (SALVO_STORM_SEED repeats it)" % seed)
        number = 0
        faults = []
        faulty_games = 0
        for _ in range(int(os.environ.get("SALVO_STORM_ROUNDS", ROUNDS))):
            games = []
            for _ in range(GAMES_AT_ONCE):
                number += 1
                games.append(KINDS[number % len(KINDS)](self, number, rng))
            running = list(games)
            while running:
                now = time.monotonic()
                running = [game for game in running if not game.poll(now)]
                time.sleep(0.001)
            for game in games:
                found = game.faults()
                faulty_games += bool(found)
                faults += found
        print("%d games, %d with a fault" % (number, faulty_games))
        if faults:
            self.fail("\n".join(faults))


if __name__ == "__main__":
    unittest.main()
